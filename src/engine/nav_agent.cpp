/*
 * Each update moves the object straight toward its destination on the ground plane, while its
 * facing swings round separately at a limited rate.
 */
#include "engine/nav_agent.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"

namespace cs {

void lookAlong(Object& o, glm::vec3 dir) {
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // Nearly parallel to the up vector, the look rotation has no defined sideways axis.
    if (std::fabs(glm::dot(dir, glm::vec3(0, 1, 0))) > 0.9999f) return;
    // Our forward is +z; quatLookAt aims -z.
    o.setRotation(glm::quatLookAt(-dir, glm::vec3(0, 1, 0)));
}

void NavAgent::update() {
    if (!hasDestination_) return;
    const float dt = engine().clock().deltaTime();
    Object& o = object();
    glm::vec3 pos = o.position();
    glm::vec3 gap = destination_ - pos;
    gap.y = 0;
    const float dist = glm::length(gap);
    // The floor keeps the division below off zero when stoppingDistance is 0. The destination
    // stays set, so an agent pushed away walks back.
    if (dist <= std::max(stoppingDistance, 1e-4f)) return;
    const glm::vec3 dir = gap / dist;
    // Turn toward the way at the agent's angular speed, then step along the facing.
    glm::vec3 facing = o.forward();
    facing.y = 0;
    if (glm::length(facing) < 1e-4f) facing = dir;
    facing = glm::normalize(facing);
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(glm::dot(facing, dir), -1.f, 1.f));
    const float maxTurn = glm::radians(angularSpeed) * dt;
    glm::vec3 heading = dir;
    if (angle > maxTurn && angle > 1e-4f) {
        // Facing +z with the way along +x, the cross product's y is +1, so the turn about +y is
        // positive.
        const float sign = glm::cross(facing, dir).y >= 0 ? 1.f : -1.f;
        heading = glm::angleAxis(sign * maxTurn, glm::vec3(0, 1, 0)) * facing;
    }
    lookAlong(o, heading);
    // Capped so that a long frame ends at the stopping distance instead of overshooting.
    const float step = std::min(speed * dt, dist - stoppingDistance);
    o.setPosition(pos + dir * step);
}

}  // namespace cs
