#pragma once
// The plan of the city of the "Game_Play" scene: the road graph, where the trash boxes, start
// poses and the dumping yard stand. The scene builder lays the city out from it; the bot drives
// on its road graph. Positions are (x, z) on the ground; a heading is in degrees about the
// vertical axis (0 along +z, 90 along +x).
#include <glm/glm.hpp>
#include <utility>
#include <vector>

namespace cs::city {

inline constexpr float kRoadWidth = 14;
// Trucks drive and park this far right of a road's centre line; trash boxes stand there too.
inline constexpr float kLane = 4.5f;

struct Pose {
    glm::vec2 at;
    float heading;
};

struct Road {
    int a, b;
    bool inYard;  // inside the dumping yard's walls
};

const std::vector<glm::vec2>& nodes();
const std::vector<Road>& roads();

// A point at distance `along` from road r's first node toward its second, `side` to the right
// of that direction (negative: to the left).
glm::vec2 onRoad(int road, float along, float side);
float roadLength(int road);
// Heading from road r's first node toward its second.
float roadHeading(int road);

struct TrashSpot {
    glm::vec2 at;
    float weight;  // kg
};
// The career levels' boxes (levels 2 to 30) and the free mode's.
const std::vector<TrashSpot>& careerTrash();
const std::vector<TrashSpot>& freeModeTrash();

// Where the garbage truck and the player start, per career level 2..30; the player stands on
// the pavement on the truck's right, facing it.
Pose truckStart(int level);
Pose playerStart(const Pose& truck);
Pose freeModeTruckStart();

// Career level 1: the cargo truck's start and its five road-side stops.
Pose cargoStart();
glm::vec2 cargoStop(int i);

// The dumping yard.
struct Yard {
    glm::vec2 min{160, -40}, max{240, 40};
    // Gate centres in the order door_open, door_open2, door_open3, door_open4 (west, north,
    // south, east) and their openings' width.
    glm::vec2 gates[4] = {{160, 0}, {200, 40}, {200, -40}, {240, 0}};
    float gateWidth = 14;
    // The drop points, and the unloading pose the truck is put in.
    glm::vec2 dropPoints[4] = {{180, 5}, {180, -5}, {220, 5}, {220, -5}};
    float dropSize = 5;
    Pose unloading{{200, 0}, -90};
    int westGateNode = 9;
    int centreNode = 14;
};
const Yard& yard();

// Reset point of the career levels (the truck is put back on the road there).
Pose resetPoint(int i);

}  // namespace cs::city
