#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/engine.h"

namespace cs::scenes {

// One parking level: a lane between barrier rows along `path` (x, z in metres), from the
// spawn at its first point to a bay that ends at its last point, plus single posts to steer
// round. The bay takes the last kBayLength metres of the last leg.
struct ParkingLayout {
    std::vector<glm::vec2> path;
    float laneWidth;
    float bayWidth;
    std::vector<glm::vec2> posts;
};

inline constexpr float kBayLength = 9;

// The 20 parking levels, index = level number.
const std::vector<ParkingLayout>& parkingLayouts();

// The parking mode: every level's lot, the truck, its cameras and the HUD with its panels.
void buildParkingMode(Engine& e);

}  // namespace cs::scenes
