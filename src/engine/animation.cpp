/*
 * Drives an object's animation from the engine clock, one step per update. The Animator keeps one
 * current state: each update first tries the transitions in the order added, and only when none
 * fires does it advance the state's time and handle looping or moving on. SimpleAnimation turns
 * its playing clip's time into a local position and rotation between two keys, while
 * ParticleEffect only tracks time and whether it is playing.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cs {

// The first state added becomes the current one without a play() call, and counts as an entry.
void Animator::addState(State s) {
    states_.push_back(std::move(s));
    if (state_.empty()) {
        state_ = states_.back().name;
        ++entries_;
    }
    current_ = indexOf(state_);
}

void Animator::setBool(std::string_view name, bool v) {
    auto it = params_.find(name);
    if (it != params_.end())
        it->second = v;
    else
        params_.emplace(std::string(name), v);
}

bool Animator::getBool(std::string_view name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

std::size_t Animator::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return i;
    return kNone;
}

void Animator::play(const std::string& state) {
    const std::size_t i = indexOf(state);
    if (i == kNone) return;
    state_ = state;
    current_ = i;
    ++entries_;
    stateTime_ = 0;
    loops_ = 0;
}

// Keeps pointers to values inside params_. They survive later insertions because an unordered_map
// never moves its elements when it rehashes.
void Animator::link() {
    links_.clear();
    // A parameter never set reads false, as a missing one does: its entry can stand from now on.
    for (const Transition& t : transitions_)
        links_.push_back({t.from.empty() ? kNone : indexOf(t.from), indexOf(t.to), &params_[t.param]});
    linkedStates_ = states_.size();
}

void Animator::update() {
    // Comparing sizes is enough to spot stale links, as states and transitions are only ever
    // appended.
    if (links_.size() != transitions_.size() || linkedStates_ != states_.size()) link();
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const Transition& t = transitions_[i];
        const Link& l = links_[i];
        // By index where both ends are states (a name is its first state's), else by name.
        const bool known = current_ != kNone && l.to != kNone;
        const bool from = t.from.empty() || (known && l.from != kNone ? l.from == current_ : t.from == state_);
        // A transition into the current state is skipped, so a from-any one whose parameter stays
        // set doesn't restart its state every frame.
        if (from && (known ? l.to != current_ : t.to != state_) && *l.param == t.value) {
            play(t.to);
            return;
        }
    }
    const State* s = current_ == kNone ? nullptr : &states_[current_];
    if (!s) return;
    stateTime_ += engine().clock().deltaTime();
    // A state of zero or negative length never ends, so it neither loops nor moves to its next
    // state.
    if (s->length <= 0 || stateTime_ < s->length) return;
    if (s->loop) {
        // The overshoot carries into the next loop: at length 1, a time of 1.02 becomes 0.02.
        stateTime_ = std::fmod(stateTime_, s->length);
        ++loops_;
    } else if (!s->next.empty()) {
        play(s->next);
    } else {
        stateTime_ = s->length;
    }
}

void Animator::describe(nlohmann::json& out) const {
    out["state"] = state_;
    out["enabled"] = enabled();
}

void SimpleAnimation::addClip(AnimationClip c) { clips_.push_back(std::move(c)); }

const AnimationClip* SimpleAnimation::find(const std::string& name) const {
    if (name.empty()) return clips_.empty() ? nullptr : &clips_.front();
    for (const AnimationClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

void SimpleAnimation::play(const std::string& clip) {
    const AnimationClip* c = find(clip);
    if (!c) return;
    current_ = c->name;
    // Kept as an index because addClip() may reallocate the vector, which would leave a pointer
    // dangling.
    currentIndex_ = static_cast<std::size_t>(c - clips_.data());
    time_ = 0;
    playing_ = true;
    // Poses the object at once instead of waiting for the next update.
    apply(*c, 0);
}

void SimpleAnimation::stop() { playing_ = false; }

void SimpleAnimation::onCreate() {
    if (playOnCreate) play();
}

void SimpleAnimation::apply(const AnimationClip& c, float t) {
    if (c.keys.empty()) return;
    const auto& k = c.keys;
    if (t <= k.front().time || k.size() == 1) {
        object().setLocalPosition(k.front().position);
        object().setLocalEuler(k.front().euler);
        return;
    }
    // Finds the first key at or after t and blends from the one before: with keys at 0, 1 and 3, t
    // = 2 gives span 2 and f = 0.5. Past the last key f clamps to 1, holding the final pose.
    for (std::size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time || i + 1 == k.size()) {
            const float span = k[i].time - k[i - 1].time;
            const float f = span > 0 ? std::clamp((t - k[i - 1].time) / span, 0.f, 1.f) : 1.f;
            object().setLocalPosition(glm::mix(k[i - 1].position, k[i].position, f));
            object().setLocalEuler(glm::mix(k[i - 1].euler, k[i].euler, f));
            return;
        }
}

void SimpleAnimation::update() {
    if (!playing_) return;
    // The clip play() found: clips are only ever added after it, so it is still the first of its name.
    const AnimationClip* c = currentIndex_ < clips_.size() ? &clips_[currentIndex_] : nullptr;
    if (!c) {
        playing_ = false;
        return;
    }
    time_ += engine().clock().deltaTime();
    if (time_ >= c->length) {
        if (c->loop && c->length > 0) {
            time_ = std::fmod(time_, c->length);
        } else {
            time_ = c->length;
            playing_ = false;
        }
    }
    // Also runs on the frame a clip ends, so the object lands on the pose at exactly the clip's
    // length.
    apply(*c, time_);
}

void SimpleAnimation::describe(nlohmann::json& out) const { out["playing"] = playing_; }

void ParticleEffect::play() {
    playing_ = true;
    time_ = 0;
}

void ParticleEffect::onCreate() {
    if (playOnCreate) play();
}

void ParticleEffect::update() {
    if (!playing_) return;
    time_ += engine().clock().deltaTime();
    if (time_ >= duration) {
        // A looping effect with no duration stops at its first update, which also keeps fmod from
        // dividing by zero.
        if (loop && duration > 0)
            time_ = std::fmod(time_, duration);
        else
            playing_ = false;
    }
}

void ParticleEffect::describe(nlohmann::json& out) const { out["playing"] = playing_; }

}  // namespace cs
