#pragma once
// A navigation agent: walks its object toward a destination at its own speed, turning to
// face the way it goes. The city's agents walk open ground, so the way is a straight line on
// the ground plane; the height is left to whatever carries the object.
#include <glm/glm.hpp>

#include "engine/object.h"

namespace cs {

class NavAgent : public Component {
public:
    float speed = 3.5f;          // units per second
    float angularSpeed = 120.f;  // degrees per second
    float stoppingDistance = 0.f;

    void setDestination(glm::vec3 d) {
        destination_ = d;
        hasDestination_ = true;
    }
    glm::vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    void update() override;

private:
    glm::vec3 destination_{0};
    bool hasDestination_ = false;
};

// Turns an object to look along dir (no-op for a zero or straight-up direction).
void lookAlong(Object& o, glm::vec3 dir);

}  // namespace cs
