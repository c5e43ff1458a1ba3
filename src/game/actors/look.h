#pragma once
// Rotations that look along a direction, with the engine's axes: forward +z, up +y; a positive
// heading turns toward +x and a positive tilt looks down.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace cs {

// Heading in degrees about the vertical axis of a direction (0 along +z, 90 along +x).
inline float headingOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

inline glm::quat headingRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Looks along `direction` with no roll; a zero direction gives no rotation.
inline glm::quat lookRotation(glm::vec3 direction) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 d = direction / len;
    const float yaw = std::atan2(d.x, d.z);
    const float pitch = -std::asin(glm::clamp(d.y, -1.f, 1.f));
    return glm::quat_cast(glm::eulerAngleYXZ(yaw, pitch, 0.f));
}

}  // namespace cs
