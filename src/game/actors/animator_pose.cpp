/*
 * Poses its object each late update from the keys of the animator's current state: it finds the
 * two keys around the state's time and mixes them, or holds the first or last key outside their
 * range. onStart picks the animator, and nothing moves while that one is missing or disabled.
 */
#include "game/actors/animator_pose.h"

#include <algorithm>

namespace cs {

void AnimatorPose::onStart() { animator_ = follow ? follow : Ref<Animator>(object().get<Animator>()); }

void AnimatorPose::lateUpdate() {
    const Animator* a = animator_.get();
    if (!a || !a->enabled()) return;
    // The state rarely changes: its keys are looked up again only when it does.
    if (a->stateEntries() != entries_ || poses.size() != posesCount_) {
        entries_ = a->stateEntries();
        posesCount_ = poses.size();
        auto it = poses.find(a->currentState());
        keys_ = it == poses.end() ? nullptr : &it->second;
    }
    if (!keys_ || keys_->empty()) return;
    const std::vector<TransformKey>& k = *keys_;
    const float t = a->stateTime();
    std::size_t i = 1;
    while (i < k.size() && k[i].time < t) ++i;
    if (i == k.size() || t <= k.front().time) {
        const TransformKey& hold = t <= k.front().time ? k.front() : k.back();
        // A pose that holds is set once, not every frame.
        if (&hold == held_) return;
        held_ = &hold;
        object().setLocalPosition(hold.position);
        object().setLocalEuler(hold.euler);
        return;
    }
    // Forgotten while moving, so the next hold is set even if it is the same key.
    held_ = nullptr;
    const float span = k[i].time - k[i - 1].time;
    // Keys at 1 s and 3 s with t = 1.5 give 0.25.
    const float f = span > 0 ? std::clamp((t - k[i - 1].time) / span, 0.f, 1.f) : 1.f;
    object().setLocalPosition(glm::mix(k[i - 1].position, k[i].position, f));
    object().setLocalEuler(glm::mix(k[i - 1].euler, k[i].euler, f));
}

}  // namespace cs
