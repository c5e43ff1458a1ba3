#pragma once
// City traffic that lives with the player: a car on a path follower holds still while a body
// that moves (a truck, someone on foot) stands in its way, and drives on once the way is clear.
#include "engine/object.h"

namespace cs {

class GiveWay : public Component {
public:
    float cruiseSpeed = 7;  // m/s, handed to the path follower while the way is clear
    float lookAhead = 10;   // m, from the car's middle
    float radius = 1.2f;    // half the width of the way kept clear
    float height = 1.7f;    // of the look above the car's origin: clear of the ground, at cab height
    // The way is looked at every few physics steps: at town speed a car covers some 1.4 m in
    // between, well inside its look ahead. Cars look on different steps.
    int lookEvery = 10;

    void fixedUpdate() override;
    void describe(nlohmann::json& out) const override;
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
    int step_ = 0;
};

}  // namespace cs
