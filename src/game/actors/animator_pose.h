#pragma once
// Moves an object through the local poses keyed for each state of the Animator on it, so gates
// swing open and doors and hooks move as their animation parameters say. Idle while the
// Animator is disabled.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation.h"
#include "engine/object.h"

namespace cs {

class AnimatorPose : public Component {
public:
    // Keys per state, times in seconds from the state's start; the last key holds.
    std::unordered_map<std::string, std::vector<TransformKey>> poses;
    // Keyed to another object's Animator instead of its own (a part moving with a mechanism).
    Ref<Animator> follow;

    void onStart() override;
    void lateUpdate() override;

private:
    Ref<Animator> animator_;
    const TransformKey* held_ = nullptr;  // the holding key last set
    uint64_t entries_ = ~uint64_t{0};     // the animator's state entries when keys_ was looked up
    std::size_t posesCount_ = 0;          // poses' size then
    const std::vector<TransformKey>* keys_ = nullptr;
};

}  // namespace cs
