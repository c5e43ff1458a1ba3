/*
 * Makes copies of template objects by running the build function kept in their Blueprint again,
 * and holds helpers for message arguments, tagged sounds and mute switches. The shorter
 * instantiate overloads fill in the template's own pose and pass on to the last one, which does
 * the work. AudioSwitch caches no volume: toggle saves the new one in the engine's state, then
 * apply reads it back for the source and icons.
 */
#include "services/kit_support.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace cs {

Object& makeTemplate(Engine& engine, const std::string& name, Object* parent, const Blueprint::Build& build) {
    Object& t = build(engine, parent);
    t.setName(name);
    t.add<Blueprint>(build);
    return t;
}

Object* instantiate(const Ref<Object>& tmpl) {
    const Object* t = tmpl.get();
    return t ? instantiate(tmpl, t->position(), t->rotation()) : nullptr;
}

Object* instantiate(const Ref<Object>& tmpl, glm::vec3 position) {
    const Object* t = tmpl.get();
    return t ? instantiate(tmpl, position, t->rotation()) : nullptr;
}

Object* instantiate(const Ref<Object>& tmpl, glm::vec3 position, glm::quat rotation) {
    Object* t = tmpl.get();
    const Blueprint* bp = t ? t->get<Blueprint>() : nullptr;
    if (!bp || !bp->build) return nullptr;
    const Blueprint::Build build = bp->build;  // the template may go while the copy is built
    const std::string name = t->name() + "(Clone)";
    Engine& engine = t->engine();
    World& world = engine.world();
    // Built under a hidden holder so that every hook sees the finished object at its place.
    Object& holder = world.create("instantiate");
    holder.setActive(false);
    Object& copy = build(engine, &holder);
    copy.setName(name);
    // The copy gets the build function too, so it can itself serve as a template; a copy of it is
    // named "X(Clone)(Clone)".
    copy.add<Blueprint>(build);
    copy.setLocalScale(t->localScale());
    // The holder stands at the origin, so local is world here.
    copy.setLocalPosition(position);
    copy.setLocalRotation(rotation);
    copy.setParent(nullptr, false);
    world.destroy(holder);
    return &copy;
}

int32_t messageInt(const MessageArg& arg, int32_t fallback) {
    if (const int* i = std::get_if<int>(&arg)) return *i;
    if (const float* f = std::get_if<float>(&arg)) {
        if (std::isnan(*f)) return fallback;
        // 2147483520 is the largest float below 2^31; the next one up, 2147483648, would overflow
        // the cast. NaN has to be caught before this, since it fails both range tests and would
        // reach the cast.
        if (*f >= 2147483520.f) return std::numeric_limits<int32_t>::max();
        if (*f <= -2147483648.f) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(*f);
    }
    return fallback;
}

float messageFloat(const MessageArg& arg, float fallback) {
    if (const float* f = std::get_if<float>(&arg)) return *f;
    if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    return fallback;
}

AudioSource* taggedAudioSource(const World& world, const std::string& tag) {
    if (tag.empty()) return nullptr;
    Object* o = world.findWithTag(tag);
    return o ? o->get<AudioSource>() : nullptr;
}

void playOnTagged(const World& world, const std::string& tag, const std::string& clip) {
    if (clip.empty()) return;
    if (AudioSource* s = taggedAudioSource(world, tag)) s->playOneShot(clip);
}

float AudioSwitch::volume() const { return engine().state().getFloat(saveKey, 1.f); }

void AudioSwitch::toggle() {
    // An unsaved key reads as 1, so the first press mutes. A saved 0.4 goes to 0 and then to 1,
    // not back to 0.4.
    engine().state().setFloat(saveKey, volume() > 0 ? 0.f : 1.f);
    apply();
}

void AudioSwitch::onStart() { apply(); }

void AudioSwitch::apply() {
    const float v = volume();
    AudioSource* s = source.get();
    // source wins over sourceTag; with neither found, only the icons change.
    if (!s) s = taggedAudioSource(engine().world(), sourceTag);
    if (s) s->volume = v;
    setActive(onIcon, v > 0);
    setActive(offIcon, v <= 0);
}

void AudioSwitch::describe(nlohmann::json& out) const { out["volume"] = volume(); }

}  // namespace cs
