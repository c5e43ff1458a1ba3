#pragma once
// Pieces the mini-game kits share: template objects that are built by a function (the engine
// cannot copy objects, so a template remembers how it was made and a copy is made the same way),
// arguments of operations called by name, sounds played on a tagged object, and the mute switches
// of the mini games.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace cs {

// Sits on a template object and on every copy of it: the function that builds one more.
class Blueprint : public Component {
public:
    // Builds the object under parent (which may be hidden) and returns its root.
    using Build = std::function<Object&(Engine&, Object* parent)>;
    explicit Blueprint(Build b) : build(std::move(b)) {}
    Build build;
};

// Builds a template under parent (a hidden group keeps templates out of play) and names it.
Object& makeTemplate(Engine& engine, const std::string& name, Object* parent, const Blueprint::Build& build);

// A copy of a template object at the root of the scene, named like it with "(Clone)", at the
// template's world pose or at the given one. Its hooks run once it stands at that pose. Null when
// the template is gone or was not built from a blueprint.
Object* instantiate(const Ref<Object>& tmpl);
Object* instantiate(const Ref<Object>& tmpl, glm::vec3 position);
Object* instantiate(const Ref<Object>& tmpl, glm::vec3 position, glm::quat rotation);

// The argument of a named operation as a number; text and no argument give the fallback. A float
// taken as an integer is truncated toward zero and saturates at the integer range.
int32_t messageInt(const MessageArg& arg, int32_t fallback = 0);
float messageFloat(const MessageArg& arg, float fallback = 0);

// The audio source of the shown object with that tag; null for an empty tag or none found.
AudioSource* taggedAudioSource(const World& world, const std::string& tag);
// Plays a clip once on the tagged object's source; an empty tag or clip stays silent.
void playOnTagged(const World& world, const std::string& tag, const std::string& clip);

// A mute switch of a mini game: a button that flips a saved volume between 1 and 0 and applies it
// to audio sources. The sound switch keeps "SoundVolume" and drives the source of the tagged
// object; the music switch keeps "MusicVolume" and drives the scene's music.
class AudioSwitch : public Component {
public:
    std::string saveKey = "SoundVolume";
    std::string sourceTag;        // the source of the shown object with this tag...
    Ref<AudioSource> source;      // ...or this one
    Ref<Object> onIcon, offIcon;  // which of the two shows tells the state

    void toggle();
    float volume() const;
    void onStart() override;
    void describe(nlohmann::json& out) const override;

private:
    void apply();
};

}  // namespace cs
