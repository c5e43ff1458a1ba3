/*
 * Turns a parking lane into a line of points that sidesteps the posts, then steers a truck along
 * it with the two driving axes. parkingRoute builds the points once; drive runs per frame, moves
 * leg_ on, measures what is left and aims at a point further along. leg_ is the state kept between
 * frames and only grows, so a new run needs a new pilot. Legs are normalised, so a route needs two
 * points or more and neighbours that differ.
 */
#include "parking_pilot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <utility>

namespace cs::app {

std::vector<glm::vec2> parkingRoute(const scenes::ParkingLayout& lay) {
    std::vector<glm::vec2> route{lay.path.front()};
    for (std::size_t i = 0; i + 1 < lay.path.size(); ++i) {
        const glm::vec2 a = lay.path[i], b = lay.path[i + 1];
        const float length = glm::distance(a, b);
        // n is d turned a quarter, so `side` below is positive on the n side of the centre line
        // and negative on the other.
        const glm::vec2 d = (b - a) / length, n{-d.y, d.x};
        std::vector<std::pair<float, glm::vec2>> stops;
        for (glm::vec2 post : lay.posts) {
            const float t = glm::dot(post - a, d), side = glm::dot(post - a, n);
            if (t < 0 || t > length || std::abs(side) > lay.laneWidth / 2) continue;
            const float half = lay.laneWidth / 2;
            // A post takes up 0.5 either side of its centre. The wider gap wins and the offset is
            // its middle: with a lane 6 wide and a post at side 1, the gaps are 1.5 and 3.5, so
            // the truck passes at -1.25.
            const float roomLeft = half - (side + 0.5f), roomRight = (side - 0.5f) + half;
            const float offset = roomLeft > roomRight ? (side + 0.5f + half) / 2 : (side - 0.5f - half) / 2;
            for (float dt : {-5.f, 0.f, 4.f})
                stops.push_back({std::clamp(t + dt, 0.f, length), a + d * (t + dt) + n * offset});
        }
        // Posts may be listed in any order and the points of close posts can interleave; unsorted,
        // the route could double back.
        std::sort(stops.begin(), stops.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& st : stops) route.push_back(st.second);
        route.push_back(b);
    }
    // Taken from the lane, since a sidestep can leave the route's own last leg slanted.
    const glm::vec2 d = glm::normalize(lay.path.back() - lay.path[lay.path.size() - 2]);
    route.back() -= d * 4.5f;
    return route;
}

void ParkingPilot::drive(Engine& e, const Object& truck, float speedKmh) {
    const glm::vec2 pos{truck.position().x, truck.position().z};
    const glm::vec2 fwd = glm::normalize(glm::vec2(truck.forward().x, truck.forward().z));
    // On to a later leg once the truck is nearer to it (corners are cut, never reached).
    for (std::size_t i = leg_ + 1; i + 1 < route_.size() && i <= leg_ + 2; ++i)
        if (distanceTo(i, pos) < distanceTo(leg_, pos)) leg_ = i;
    // The leg is settled first because both remaining and pointAhead start from leg_.
    const float left = remaining(pos);
    const glm::vec2 target = pointAhead(pos, 7.f);
    // Headings count from +z towards +x. The difference of two can exceed half a turn: target 170
    // and truck -170 degrees give 340, wrapped below to -20, the short way round.
    float error = std::atan2(target.x - pos.x, target.y - pos.y) - std::atan2(fwd.x, fwd.y);
    while (error > glm::pi<float>()) error -= glm::two_pi<float>();
    while (error < -glm::pi<float>()) error += glm::two_pi<float>();
    const float wanted = left < 6 ? 4.f : 9.f;
    float throttle = speedKmh < wanted ? 0.7f : 0.f;
    // Between the wanted speed and 2 km/h above it the truck coasts. Near the end this line
    // overrides the throttle: it brakes down to 0.5 km/h, then lets go.
    if (speedKmh > wanted + 2 || left < 0.3f) throttle = speedKmh > 0.5f ? -0.6f : 0.f;
    e.input().setAxis("Vertical", throttle);
    // Full steering from 20 degrees of error; 5 degrees give 0.25.
    e.input().setAxis("Horizontal", std::clamp(glm::degrees(error) / 20.f, -1.f, 1.f));
}

// Not clamped: negative before the leg's start and longer than the leg past its end. Past the
// route's end remaining therefore goes negative, which still counts as arrived in drive.
float ParkingPilot::progressOn(std::size_t i, glm::vec2 p) const {
    const glm::vec2 d = glm::normalize(route_[i + 1] - route_[i]);
    return glm::dot(p - route_[i], d);
}

float ParkingPilot::distanceTo(std::size_t i, glm::vec2 p) const {
    const float t = std::clamp(progressOn(i, p), 0.f, glm::distance(route_[i], route_[i + 1]));
    return glm::distance(p, route_[i] + glm::normalize(route_[i + 1] - route_[i]) * t);
}

float ParkingPilot::remaining(glm::vec2 p) const {
    float s = glm::distance(route_[leg_], route_[leg_ + 1]) - progressOn(leg_, p);
    for (std::size_t i = leg_ + 1; i + 1 < route_.size(); ++i) s += glm::distance(route_[i], route_[i + 1]);
    return s;
}

glm::vec2 ParkingPilot::pointAhead(glm::vec2 p, float ahead) const {
    std::size_t i = leg_;
    float along = std::max(0.f, progressOn(i, p)) + ahead;
    // Carries the distance over whole legs: 3 along a leg of 5 with 7 ahead lands 5 into the next.
    // Stopping at the last leg keeps i + 1 valid, and the clamp below holds the target at the
    // route's end.
    while (i + 2 < route_.size() && along > glm::distance(route_[i], route_[i + 1])) {
        along -= glm::distance(route_[i], route_[i + 1]);
        ++i;
    }
    const glm::vec2 d = glm::normalize(route_[i + 1] - route_[i]);
    return route_[i] + d * std::min(along, glm::distance(route_[i], route_[i + 1]));
}

}  // namespace cs::app
