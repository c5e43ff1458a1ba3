#pragma once
// Handing control from the walking player to the vehicle, career level 1's cargo truck that
// stops at the road-side checkpoints, and the arrow that points at a target.
#include <cstdint>

#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

// On the walking character.
class player : public Component {
public:
    int32_t i_level = 0;

    void onStart() override;
    void onTriggerEnter(Object& other) override;
};

// On career level 1's cargo truck.
class TruckController : public Component {
public:
    Ref<Object> triggerButton;

    void onStart() override;
    void onTriggerEnter(Object& other) override;
    void onTriggerExit(Object& other) override;
};

class TargetIndicator : public Component {
public:
    Ref<Object> target;
    float rotationSpeed = 4;

    void update() override;
};

}  // namespace cs
