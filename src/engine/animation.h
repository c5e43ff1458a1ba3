#pragma once
// Animation state: Animator (named states, bool parameters, transitions), SimpleAnimation
// (one clip of transform keys played from the start) and ParticleEffect (a timed burst).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"

namespace cs {

struct TransformKey {
    float time = 0;
    glm::vec3 position{0};
    glm::vec3 euler{0};  // degrees
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<TransformKey> keys;  // local pose keys; none means the clip moves nothing
};

class Animator : public Component {
public:
    struct State {
        std::string name;
        float length = 1;
        bool loop = true;
        std::string next;  // entered when a non-looping state ends; empty stays
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string to;
        std::string param;
        bool value = true;
    };
    void addState(State s);
    void addTransition(Transition t) { transitions_.push_back(std::move(t)); }
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void play(const std::string& state);
    const std::string& currentState() const { return state_; }
    // Changes whenever the current state may have changed (entered, or entered again).
    uint64_t stateEntries() const { return entries_; }
    float stateTime() const { return stateTime_; }
    // Completed loops of the current state.
    int loopsDone() const { return loops_; }

    void update() override;
    void describe(nlohmann::json& out) const override;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // A transition by index (states and transitions are only ever added): its states (the first
    // of each name, kNone for none; `from` also kNone for any) and its parameter's entry.
    struct Link {
        std::size_t from, to;
        const bool* param;
    };
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    // Looked up by the caller's own text (mostly literals): no string is made for a lookup.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, bool, NameHash, std::equal_to<>> params_;
    std::string state_;
    std::size_t current_ = kNone;  // the first state named state_
    uint64_t entries_ = 0;
    float stateTime_ = 0;
    int loops_ = 0;
    std::vector<Link> links_;
    std::size_t linkedStates_ = 0;  // states_.size() when links_ were made
    std::size_t indexOf(const std::string& name) const;
    void link();
};

class SimpleAnimation : public Component {
public:
    void addClip(AnimationClip c);
    // Plays the named clip (empty: the first) from its start.
    void play(const std::string& clip = {});
    void stop();
    bool isPlaying() const { return playing_; }
    const std::string& currentClip() const { return current_; }
    bool playOnCreate = false;

    void onCreate() override;
    void update() override;
    void describe(nlohmann::json& out) const override;

private:
    void apply(const AnimationClip& c, float t);
    const AnimationClip* find(const std::string& name) const;
    std::vector<AnimationClip> clips_;
    std::string current_;
    std::size_t currentIndex_ = 0;  // of current_ in clips_
    float time_ = 0;
    bool playing_ = false;
};

class ParticleEffect : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnCreate = false;
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    void onCreate() override;
    void update() override;
    void describe(nlohmann::json& out) const override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace cs
