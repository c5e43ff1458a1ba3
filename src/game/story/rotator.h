#pragma once
// Turns its object about the vertical axis at a steady speed while enabled.
#include "engine/object.h"

namespace cs {

class Rotator : public Component {
public:
    float speed = 0;  // degrees per second

    void update() override;
};

}  // namespace cs
