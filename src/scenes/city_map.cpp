/*
 * Fixes the city as index-linked tables and derives the rest from them: roads name their end nodes
 * by index, onRoad turns a road, a distance and a side into a ground point, and the trash boxes
 * and career starts are placed through it. The tables are built on first use and then shared by
 * reference. Order is part of the data: the first twelve roads must stay the inner grid.
 */
#include "scenes/city_map.h"

#include <cmath>

namespace cs::city {

namespace {

glm::vec2 forwardOf(float heading) {
    const float r = glm::radians(heading);
    return {std::sin(r), std::cos(r)};
}
// Ninety degrees on from forwardOf: heading 0 gives (1, 0), heading 90 gives (0, -1).
glm::vec2 rightOf(float heading) {
    const float r = glm::radians(heading);
    return {std::cos(r), -std::sin(r)};
}
float headingOf(glm::vec2 d) { return glm::degrees(std::atan2(d.x, d.y)); }

// The inner grid comes first: its twelve roads carry the career levels' boxes and starts.
constexpr int kGridRoads = 12;

}  // namespace

// Roads and the yard's gate and centre fields refer to these by index, so a new node goes at the
// end.
const std::vector<glm::vec2>& nodes() {
    static const std::vector<glm::vec2> n = {
        {-100, -100}, {0, -100},   {100, -100},  // 0 1 2
        {-100, 0},    {0, 0},      {100, 0},     // 3 4 5
        {-100, 100},  {0, 100},    {100, 100},   // 6 7 8
        {160, 0},                                // 9  the yard's west gate
        {200, -100},  {200, -40},                // 10 11 south gate
        {200, 100},   {200, 40},                 // 12 13 north gate
        {200, 0},                                // 14 the yard's centre
        {240, 0},                                // 15 east gate
        {280, 0},     {280, -100}, {280, 100},   // 16 17 18
    };
    return n;
}

const std::vector<Road>& roads() {
    static const std::vector<Road> r = {
        {0, 1, false},   {1, 2, false},   {3, 4, false},   {4, 5, false},   {6, 7, false},   {7, 8, false},
        {0, 3, false},   {3, 6, false},   {1, 4, false},   {4, 7, false},   {2, 5, false},   {5, 8, false},
        {5, 9, false},   {2, 10, false},  {10, 17, false}, {8, 12, false},  {12, 18, false}, {10, 11, false},
        {12, 13, false}, {15, 16, false}, {16, 17, false}, {16, 18, false}, {9, 14, true},   {11, 14, true},
        {13, 14, true},  {14, 15, true},
    };
    return r;
}

float roadLength(int road) {
    const Road& r = roads()[static_cast<std::size_t>(road)];
    return glm::distance(nodes()[static_cast<std::size_t>(r.a)], nodes()[static_cast<std::size_t>(r.b)]);
}

float roadHeading(int road) {
    const Road& r = roads()[static_cast<std::size_t>(road)];
    return headingOf(nodes()[static_cast<std::size_t>(r.b)] - nodes()[static_cast<std::size_t>(r.a)]);
}

glm::vec2 onRoad(int road, float along, float side) {
    const Road& r = roads()[static_cast<std::size_t>(road)];
    const float h = roadHeading(road);
    // Road 3 runs from (0, 0) to (100, 0) at heading 90, so onRoad(3, 30, 4.5) is (30, -4.5).
    return nodes()[static_cast<std::size_t>(r.a)] + forwardOf(h) * along + rightOf(h) * side;
}

const std::vector<TrashSpot>& careerTrash() {
    static const std::vector<TrashSpot> t = [] {
        // Two boxes a road, on opposite sides, a third of the way in from each end.
        static constexpr float kWeights[] = {300, 400, 350, 450, 500, 250, 400, 350};
        std::vector<TrashSpot> out;
        for (int r = 0; r < kGridRoads; ++r) {
            out.push_back({onRoad(r, 35, -kLane), kWeights[(2 * r) % 8]});
            out.push_back({onRoad(r, 65, kLane), kWeights[(2 * r + 1) % 8]});
        }
        return out;
    }();
    return t;
}

const std::vector<TrashSpot>& freeModeTrash() {
    static const std::vector<TrashSpot> t = [] {
        // The first stands straight ahead of the free mode's start.
        std::vector<TrashSpot> out{{{115, kLane}, 400}};
        static constexpr int kRoads[] = {3, 10, 11, 1};
        static constexpr float kWeights[] = {350, 300, 450, 400, 250, 500, 300, 350};
        int i = 0;
        for (int r : kRoads) {
            out.push_back({onRoad(r, 30, kLane), kWeights[i++ % 8]});
            out.push_back({onRoad(r, 70, -kLane), kWeights[i++ % 8]});
        }
        return out;
    }();
    return t;
}

// Levels 2 to 13 take the twelve grid roads forward, 14 to 25 the same roads backward, 26 to 30
// forward again. A reversed start swaps side and heading, so the truck keeps to its own right and
// has a box 15 m ahead either way: the one at 65 or the one at 35. Needs level 2 or higher, since
// level 1 would give a negative road.
Pose truckStart(int level) {
    const int road = (level - 2) % kGridRoads;
    const bool reversed = ((level - 2) / kGridRoads) % 2 == 1;
    const float h = roadHeading(road);
    if (!reversed) return {onRoad(road, 50, kLane), h};
    return {onRoad(road, 50, -kLane), h + 180};
}

Pose playerStart(const Pose& truck) { return {truck.at + rightOf(truck.heading) * 6.f, truck.heading - 90}; }

Pose freeModeTruckStart() { return {{140, kLane}, -90}; }

Pose cargoStart() { return {{kLane, -60}, 0}; }

// Valid for 0 to 4 only; the stops lie ahead of cargoStart in its own lane.
glm::vec2 cargoStop(int i) {
    static constexpr float kZ[] = {-35, -12, 20, 45, 70};
    return {kLane, kZ[i]};
}

const Yard& yard() {
    static const Yard y;
    return y;
}

Pose resetPoint(int i) {
    // Masking with 3 wraps the index, so 4 gives point 0 again.
    static const Pose p[] = {{{-kLane, 50}, 180}, {{50, kLane}, -90}, {{-50, -kLane}, 90}, {{kLane, -50}, 0}};
    return p[i & 3];
}

}  // namespace cs::city
