#pragma once
// Drives the parking truck into its bay as a careful player would, with the driving axes: along
// the lane's centre line, stepping aside round every post, at walking pace, steering for a point
// a few metres ahead, and a stop at the end. The bot's parking runs and the parking scene's tests
// share it.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/engine.h"
#include "scenes/parking_scene.h"

namespace cs::app {

// The lane's centre line from the spawn to the bay, stepping aside round every post, ending with
// the cab past the spot's volume at the far end of the bay.
std::vector<glm::vec2> parkingRoute(const scenes::ParkingLayout& lay);

class ParkingPilot {
public:
    explicit ParkingPilot(std::vector<glm::vec2> route) : route_(std::move(route)) {}

    // Sets "Vertical" and "Horizontal" for this frame.
    void drive(Engine& e, const Object& truck, float speedKmh);

private:
    float progressOn(std::size_t i, glm::vec2 p) const;
    float distanceTo(std::size_t i, glm::vec2 p) const;
    float remaining(glm::vec2 p) const;
    glm::vec2 pointAhead(glm::vec2 p, float ahead) const;

    std::vector<glm::vec2> route_;
    std::size_t leg_ = 0;
};

}  // namespace cs::app
