/*
 * Builds the parking mode from a table of layouts: a walled lane ending in a bay for each entry,
 * then one truck, its cameras and the HUD, which serve all the levels. The geometry of a lot is
 * derived from its layout's path of 2D points, including the barrier rows, painted strips, finish
 * volume and spawn marker. ParkingManager collects the levels, spawn points, panels and labels,
 * while ParkingLevel, a component of the truck, gets the hearts, danger flash, ending camera and
 * confetti. The HUD has to come after the world, because it takes ParkingLevel from the player
 * stored there.
 */
#include "scenes/parking_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/touch_controls.h"
#include "game/actors/look.h"
#include "game/core/sound_services.h"
#include "game/modes/parking_level.h"
#include "game/modes/parking_manager.h"
#include "scenes/ad_kit.h"
#include "scenes/city_life.h"
#include "scenes/scene_kit.h"
#include "scenes/vehicle_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

// Level after level the lanes turn more and get narrower, the bays tighter, and posts stand in the way.
const std::vector<ParkingLayout> kLayouts = {
    {{{0, -24}, {0, 20}}, 10, 4.8f, {}},
    {{{0, -26}, {0, 22}}, 9, 4.6f, {{-1.5f, -10}, {1.5f, 2}}},
    {{{-8, -26}, {-8, -8}, {8, 8}, {8, 28}}, 9.5f, 4.6f, {}},
    {{{-18, -24}, {-18, 10}, {22, 10}}, 10, 4.6f, {}},
    {{{18, -24}, {18, 10}, {-22, 10}}, 9.5f, 4.4f, {{18, -6}}},
    {{{-14, -26}, {-14, -6}, {14, 4}, {14, 26}}, 9, 4.4f, {}},
    {{{0, -28}, {0, 26}}, 10, 4.2f, {{-1.3f, -14}, {1.3f, -2}, {-1.3f, 10}}},
    {{{-20, -24}, {-20, -2}, {20, -2}, {20, 26}}, 9.5f, 4.2f, {}},
    {{{-14, -26}, {-14, 16}, {14, 16}, {14, -12}}, 10, 4.2f, {}},
    {{{-24, -26}, {-24, 0}, {0, 0}, {0, 24}, {28, 24}}, 9.5f, 4.0f, {{-24, -12}}},
    {{{0, -30}, {0, 28}}, 6.5f, 3.8f, {}},
    {{{-6, -28}, {-6, -6}, {6, 6}, {6, 28}}, 7.5f, 3.8f, {}},
    {{{-20, -26}, {-20, 12}, {24, 12}}, 9.5f, 3.8f, {{0, 12}}},
    {{{0, -30}, {0, 28}}, 9, 3.7f, {{-1.2f, -16}, {1.2f, -4}, {-1.2f, 8}}},
    {{{-13, -26}, {-13, 16}, {13, 16}, {13, -12}}, 9, 3.7f, {{-13, -2}}},
    {{{-16, -30}, {-16, -12}, {0, -12}, {0, 8}, {16, 8}, {16, 30}}, 9, 3.6f, {}},
    {{{-24, -28}, {-24, 6}, {-6, 6}, {-6, -14}, {14, -14}, {14, 26}}, 9.5f, 3.6f, {{14, 0}}},
    {{{-22, -28}, {-22, 22}, {22, 22}, {22, -14}, {-4, -14}, {-4, 8}}, 9, 3.6f, {{-22, 0}, {0, 22}}},
    {{{-18, -28}, {-18, -4}, {18, -4}, {18, 26}}, 9, 3.5f, {{-18, -12}, {6, -4}}},
    {{{-24, -30}, {-24, 0}, {-2, 0}, {-2, -20}, {22, -20}, {22, 28}}, 8.5f, 3.5f, {{-13, 0}, {22, 0}}},
};

// The truck reaches 2.95 behind its origin and the end row's inner face lies 4.7 behind the spawn
// point, so about 1.75 is left for reversing.
constexpr float kBehindSpawn = 5;  // the lane's closed end behind the truck
constexpr float kBlockPitch = 4;   // barrier blocks along a row
// Taken off a block's length, half at each end, so neighbouring blocks show a seam of 0.25.
constexpr float kBlockGap = 0.25f;
constexpr float kBlockWidth = 0.6f;
constexpr float kBlockHeight = 0.9f;

// One set of materials shared by all the lots and the truck, so a colour changed here changes
// wherever its role is used; `post` also colours the tail lights.
struct Palette {
    MaterialPtr ground = makeMaterial("grass", Color::rgb(0x6fa85a));
    MaterialPtr lot = makeMaterial("asphalt", Color::rgb(0x3b3f45));
    MaterialPtr barrier = makeMaterial("barrier", Color::rgb(0xef6c00));
    MaterialPtr post = makeMaterial("post", Color::rgb(0xd32f2f));
    MaterialPtr bay = makeMaterial("bay_paint", Color::rgb(0xeeeeee));
    MaterialPtr spot = makeMaterial("parking_spot", Color::rgb(0x42f5c8));
    MaterialPtr truckBody = makeMaterial("truck_body", Color::rgb(0xf2a900));
    MaterialPtr truckDark = makeMaterial("truck_dark", Color::rgb(0x333333));
    MaterialPtr confetti = makeMaterial("confetti", Color::rgb(0xffd54f));
};

// Layouts are drawn on the ground plane: the y of a 2D point becomes world z, and height is passed
// separately.
glm::vec3 at(glm::vec2 p, float y = 0) { return {p.x, y, p.y}; }
// The two points must differ, since normalising a zero vector gives no usable direction. Layout
// paths therefore must not repeat a point in succession.
glm::vec2 dirOf(glm::vec2 a, glm::vec2 b) { return glm::normalize(b - a); }
// A quarter turn of the direction: heading +z, (0, 1), gives (-1, 0), so a positive offset lies
// towards -x there.
glm::vec2 sideOf(glm::vec2 d) { return {-d.y, d.x}; }
float yawOf(glm::vec2 d) { return headingOf(at(d)); }

// The line at `offset` to the side of a path, corners mitred so rows meet.
std::vector<glm::vec2> offsetLine(const std::vector<glm::vec2>& path, float offset) {
    // Needs at least two points. The result has one point for each path point, in the same order,
    // so polyline() can join them leg by leg.
    std::vector<glm::vec2> out;
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The indices are clamped so that the last point, which has no leg after it, reads the
        // final leg instead of running past the end.
        const glm::vec2 after = sideOf(dirOf(path[std::min(i, n - 2)], path[std::min(i + 1, n - 1)]));
        if (i == 0 || i == n - 1) {
            // End points are moved straight sideways from their single leg. That makes the lane's
            // rows end exactly where the shoulder at the bay's mouth and the closing row begin.
            const glm::vec2 s = i == 0 ? after : sideOf(dirOf(path[n - 2], path[n - 1]));
            out.push_back(path[i] + s * offset);
            continue;
        }
        const glm::vec2 before = sideOf(dirOf(path[i - 1], path[i]));
        const glm::vec2 m = glm::normalize(before + after);
        // Dividing by the cosine between the mitre and the leg's side keeps the full offset from
        // both legs. On a right-angle turn with offset 5 the cosine is 0.707, so the corner moves
        // 7.07 diagonally, which is 5 along each axis. A path that doubles straight back would
        // have no mitre direction.
        out.push_back(path[i] + m * (offset / glm::dot(m, after)));
    }
    return out;
}

// Holds references to the engine, materials and level, so it must not outlive the buildLot() call
// that makes it. `barriers` numbers single blocks and runs from one counter, which keeps their
// names distinct within a level.
struct LotBuilder {
    Engine& e;
    const Palette& p;
    Object& level;
    int barriers = 0;

    // Makes one solid block standing on the ground: its centre is raised by half its height. The
    // tag sits on the same object as the collider, so a block made here counts as a barrier of its
    // own.
    Object& barrier(glm::vec2 centre, glm::vec3 size, float yaw, const MaterialPtr& m) {
        Object& b = kit::box(e, indexed("barrier", barriers++), &level, at(centre, size.y / 2), size, m);
        b.setLocalEuler({0, yaw, 0});
        b.setTag("Barrier");
        b.add<BoxCollider>(size);
        return b;
    }

    // A run of barrier blocks along a leg: one barrier however many blocks it shows, so a
    // scrape along it costs one heart. `whole` makes it one block (the ends of the lane and of
    // the bay).
    void row(glm::vec2 a, glm::vec2 b, bool whole = false) {
        const float length = glm::distance(a, b);
        // Skips legs too short to show, and keeps the division below away from zero.
        if (length < 0.1f) return;
        const glm::vec2 d = (b - a) / length;
        if (whole) {
            barrier((a + b) * 0.5f, {kBlockWidth, kBlockHeight, std::max(0.3f, length - kBlockGap)}, yawOf(d),
                    p.barrier);
            return;
        }
        // Rounding the count up and then sharing the length out evenly makes the blocks fill the
        // leg exactly. A leg of 10 gives ceil(2.5) = 3 blocks at a pitch of 3.33, each 3.08 long
        // after the gap.
        const int count = std::max(1, static_cast<int>(std::ceil(length / kBlockPitch)));
        const float pitch = length / static_cast<float>(count);
        // The tag and the static body go on the parent and the blocks carry just colliders, which
        // is what makes the run a single barrier. Tagging the blocks or giving them bodies would
        // split it up again.
        Object& run = kit::group(e, indexed("barrier", barriers++), &level, at(a));
        run.setTag("Barrier");
        run.add<RigidBody>(RigidBody::Type::Static);
        const glm::vec3 size{kBlockWidth, kBlockHeight, std::max(0.3f, pitch - kBlockGap)};
        for (int k = 0; k < count; ++k) {
            // The run stands at `a` without any rotation, so offsets along `d` can be used as they
            // are and each block is turned by itself. With a pitch of 3.33 the centres lie at
            // 1.67, 5 and 8.33.
            Object& block = kit::box(e, indexed("block", k), &run,
                                     at(d * (pitch * (static_cast<float>(k) + 0.5f)), size.y / 2), size, p.barrier);
            block.setLocalEuler({0, yawOf(d), 0});
            block.add<BoxCollider>(size);
        }
    }

    void polyline(const std::vector<glm::vec2>& line) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) row(line[i], line[i + 1]);
    }

    // A painted strip under a leg of the lane.
    void paint(const std::string& name, glm::vec2 a, glm::vec2 b, float width, float y, const MaterialPtr& m) {
        // The strip gets no collider here; it is decoration on top of the ground box. The caller
        // picks `y` so that overlapping layers don't share a height: asphalt at 0.01, bay lines at
        // 0.02, the parking pad at 0.03.
        const glm::vec2 d = dirOf(a, b);
        Object& s = kit::box(e, name, &level, at((a + b) * 0.5f, y), {width, 0.02f, glm::distance(a, b)}, m);
        s.setLocalEuler({0, yawOf(d), 0});
    }
};

// Turns one layout into paint, barriers and the finish volume. The path's first point is the spawn
// and its last is the bay's far end, so the lane is lengthened behind the spawn and cut back to
// the bay's mouth. The last leg must be longer than the bay, or the mouth would fall behind the
// last corner.
void buildLot(Engine& e, const Palette& p, Object& level, const ParkingLayout& lay) {
    LotBuilder lot{e, p, level};
    const std::vector<glm::vec2>& path = lay.path;
    const glm::vec2 d0 = dirOf(path[0], path[1]);
    const glm::vec2 dn = dirOf(path[path.size() - 2], path.back());
    const glm::vec2 s0 = sideOf(d0), sn = sideOf(dn);
    const glm::vec2 closedEnd = path[0] - d0 * kBehindSpawn;
    const glm::vec2 mouth = path.back() - dn * kBayLength;
    const glm::vec2 end = path.back();
    // Rows stand just outside the widths, so a lane or bay is as wide as its layout says.
    const float half = (lay.laneWidth + kBlockWidth) / 2, bayHalf = (lay.bayWidth + kBlockWidth) / 2;

    // A copy with both ends moved along their own legs, so the directions and the corners between
    // them stay those of the layout.
    std::vector<glm::vec2> lane = path;
    lane.front() = closedEnd;
    lane.back() = mouth;
    for (std::size_t i = 0; i + 1 < lane.size(); ++i)
        lot.paint(indexed("lane", static_cast<int>(i)), lane[i], lane[i + 1], lay.laneWidth + 1, 0.01f, p.lot);
    // One unit wider than the bay, so the asphalt runs on under the barrier rows and no grass
    // shows along their inner faces.
    lot.paint("bay", mouth, end, lay.bayWidth + 1, 0.01f, p.lot);
    lot.paint("bay_line_left", mouth, end, 0.15f, 0.02f, p.bay);
    lot.paint("bay_line_right", mouth, end, 0.15f, 0.02f, p.bay);
    // Both lines were painted down the middle and are now pushed out to the bay's edges: for a bay
    // 4.8 wide, bayHalf is 2.7 and the shift is 2.4. The lookup goes by the names given just
    // above.
    level.child("bay_line_left")->translate(at(sn * (bayHalf - 0.3f)));
    level.child("bay_line_right")->translate(at(-sn * (bayHalf - 0.3f)));

    // Each side is closed in three joined parts: along the lane, inwards across the mouth, then
    // along the bay. With a lane of 10 and a bay of 4.8 the shoulder goes from 5.3 in to 2.7 from
    // the centre line.
    for (float side : {1.f, -1.f}) {
        lot.polyline(offsetLine(lane, side * half));
        lot.row(mouth + sn * (side * half), mouth + sn * (side * bayHalf), true);
        lot.row(mouth + sn * (side * bayHalf), end + sn * (side * bayHalf));
    }
    lot.row(closedEnd + s0 * half, closedEnd - s0 * half, true);
    lot.row(end + sn * bayHalf, end - sn * bayHalf, true);
    for (glm::vec2 post : lay.posts) lot.barrier(post, {1.0f, 1.1f, 1.0f}, 0, p.post);

    // The parking spot: a pad over the bay whose volume lies at its far end, so the truck only
    // reaches it once it stands inside the bay.
    const glm::vec2 centre = (mouth + end) * 0.5f;
    Object& spot =
        kit::box(e, "parking_spot", &level, at(centre, 0.03f), {lay.bayWidth - 0.8f, 0.02f, kBayLength - 1}, p.spot);
    spot.setLocalEuler({0, yawOf(dn), 0});
    spot.setTag("Finish");
    auto& volume = spot.add<BoxCollider>(glm::vec3(lay.bayWidth - 1.2f, 2, 1.2f));
    // A trigger reports contact without blocking, so the truck can drive into it.
    volume.isTrigger = true;
    // Local z runs towards the bay's far end. The volume is 1.2 deep around a point 2 short of
    // that end, so it covers the stretch from 2.6 to 1.4 before it.
    volume.center = {0, 1, kBayLength / 2 - 2};
}

// A short-wheelbase garbage truck that fits the bays; its origin is on the ground under its middle.
Object& buildTruck(Engine& e, const Palette& p, ParkingLevel*& rules) {
    // Returns the truck and hands its ParkingLevel back through `rules`, which the caller needs
    // for the ending camera and confetti. The single rigid body sits on the root, while the
    // chassis and cab children carry the colliders.
    Object& truck = kit::group(e, "player");
    truck.setTag("Player");
    auto& body = truck.add<RigidBody>(RigidBody::Type::Dynamic, 6000.f);
    // Well below the chassis box, whose centre is at 1.55, so the tall body resists tipping over
    // in turns.
    body.setCenterOfMass({0, 0.6f, 0});
    body.setNeverSleep(true);
    Object& chassis = kit::box(e, "chassis", &truck, {0, 1.55f, -0.75f}, {2.4f, 2.0f, 4.4f}, p.truckBody);
    chassis.add<BoxCollider>(glm::vec3(2.4f, 2.0f, 4.4f));
    Object& cab = kit::box(e, "cab", &truck, {0, 1.45f, 2.25f}, {2.4f, 1.8f, 1.5f}, p.truckBody);
    cab.add<BoxCollider>(glm::vec3(2.4f, 1.8f, 1.5f));
    kit::box(e, "windscreen", &cab, {0, 0.35f, 0.76f}, {2.1f, 0.7f, 0.02f}, p.truckDark);
    kit::box(e, "back_door", &chassis, {0, -0.05f, -2.21f}, {2.2f, 1.8f, 0.04f}, p.truckDark);
    for (float x : {-0.95f, 0.95f})
        kit::box(e, x < 0 ? "tail_light_left" : "tail_light_right", &chassis, {x, -0.75f, -2.23f}, {0.3f, 0.2f, 0.04f},
                 p.post);

    auto& drive = truck.add<VehicleController>(VehicleTuning::truck());
    // Set before the loop below, which stores the wheel objects in these specs. Assigning the
    // wheels again later would drop those links.
    drive.tuning.wheels = VehicleTuning::fourWheels(1.05f, 1.9f, -1.9f, 0.48f);
    for (std::size_t w = 0; w < drive.tuning.wheels.size(); ++w) {
        // Has to be a reference: `visual` must be written into the controller's own tuning and not
        // into a copy.
        WheelSpec& spec = drive.tuning.wheels[w];
        Object& wheel = kit::mesh(e, indexed("wheel", static_cast<int>(w)), &truck, Shape::Cylinder, spec.position,
                                   {spec.radius * 2, 0.4f, spec.radius * 2}, p.truckDark);
        // Lays the cylinder on its side so that its axis runs across the truck.
        wheel.setLocalEuler({0, 0, 90});
        spec.visual = &wheel;
    }
    rules = &truck.add<ParkingLevel>();
    return truck;
}

void buildWorld(Engine& e, ParkingManager& pm, const Palette& p) {
    kit::group(e, "Sun").add<Sun>();
    // The box is 0.2 thick and centred at -0.1, which puts its top at height 0, the level that the
    // barriers, paint and wheels are placed from.
    Object& ground = kit::box(e, "ground", nullptr, {0, -0.1f, 0}, {240, 0.2f, 240}, p.ground);
    ground.add<BoxCollider>(glm::vec3(240, 0.2f, 240));

    // Turning "P" signs at the lot's far corners, clear of every level's lanes.
    placeTurningSign(e, "parking_sign[0]", {-40, 0, 30}, Color::rgb(0x1565c0));
    placeTurningSign(e, "parking_sign[1]", {40, 0, 30}, Color::rgb(0x1565c0));

    Object& levels = kit::group(e, "levels");
    Object& spawns = kit::group(e, "spawn_points");
    const auto& layouts = parkingLayouts();
    // Level i and spawn point i are added in the same pass, so the two lists share their indices
    // and must stay in step. The lots overlap around the same origin; two active together would
    // put barriers in each other's lanes.
    for (int i = 0; i < static_cast<int>(layouts.size()); ++i) {
        const ParkingLayout& lay = layouts[static_cast<std::size_t>(i)];
        Object& level = kit::group(e, indexed("levels", i), &levels);
        buildLot(e, p, level, lay);
        pm.levels.add(&level);
        pm.spawnPoints.add(&kit::marker(e, indexed("spawnPoints", i), &spawns, at(lay.path[0], 0.05f),
                                        yawOf(dirOf(lay.path[0], lay.path[1]))));
    }

    // Filled in by buildTruck(), so the lines that use `rules` have to stay after that call.
    ParkingLevel* rules = nullptr;
    Object& truck = buildTruck(e, p, rules);
    pm.player = &truck;

    // High behind the truck, looking well ahead, so both sides of the lane stay in view.
    Object& cam = kit::group(e, "vehicleCamera", &truck, {0, 13, -13});
    // From 13 up and 13 back, this direction meets the ground 19 further on, which is 6 ahead of
    // the truck's origin. As a child of the truck the camera turns with it.
    cam.setLocalRotation(lookRotation({0, -13, 19}));
    cam.add<Camera>().depth = 1;
    Object& ending = kit::group(e, "endingCam", &truck, {7, 4.5f, 8});
    // Looks back from the front corner at the point (0, 1, 0) of the truck, the exact opposite of
    // its own offset apart from that height.
    ending.setLocalRotation(lookRotation({-7, -3.5f, -8}));
    ending.add<Camera>().depth = 2;
    ending.setActive(false);
    rules->endingCam = &ending;

    Object& particles = kit::group(e, "particles", &truck, {0, 3.5f, 0});
    auto& burst = particles.add<ParticleEffect>();
    burst.duration = 3;
    burst.playOnCreate = true;
    for (int i = 0; i < 8; ++i) {
        // About an eighth of a turn for each piece, giving a ring of radius 2, with heights
        // cycling through 0, 0.5 and 1. Piece 2 lands near (0, 1, 2).
        const float a = static_cast<float>(i) * 0.785f;
        kit::box(e, indexed("confetti", i), &particles,
                 {std::cos(a) * 2, 0.5f * static_cast<float>(i % 3), std::sin(a) * 2}, {0.3f, 0.3f, 0.3f}, p.confetti);
    }
    // Switched off once its pieces are in place; ParkingLevel holds the pointer through which it
    // can be shown.
    particles.setActive(false);
    rules->particles = &particles;
}

const Color kCard{0.05f, 0.08f, 0.12f, 0.94f};
const Color kDark{0.05f, 0.07f, 0.1f, 0.72f};
const Color kGold = Color::rgb(0xffd54f);
const Color kGreen = Color::rgb(0x2f8f4e);
const Color kGrey = Color::rgb(0x455a64);
const Color kOrange = Color::rgb(0xef6c00);
const Color kBlue = Color::rgb(0x1f6fd1);

// Builds a coin icon with an amount beside it and returns the label for the manager to keep. The
// icon ends at 48 and the text starts at 56; in a row 210 wide the text gets 150.
Label& coinLabel(Engine& e, Object& parent, const std::string& name, const Place& place) {
    Object& row = kit::uiNode(e, name + "_row", &parent, place);
    kit::coinIcon(e, name + "_icon", &row, {{0, 0.5f}, {40, 40}, {8, 0}, {0, 0.5f}});
    Label& l =
        *kit::label(e, name, &row, {{0, 0.5f}, {place.size.x - 60, place.size.y}, {56, 0}, {0, 0.5f}}, "0", 30, kGold)
             .get<Label>();
    l.align = Label::Align::Left;
    return l;
}

// A full-screen backdrop that takes every touch while it is up, so nothing behind it can be
// pressed; the panel field is the backdrop.
Object& backdrop(Engine& e, Object& c, const std::string& name) {
    Object& b = kit::panel(e, name, &c, kit::kFill, Color{0, 0, 0, 0.5f});
    // Rounded corners would leave the screen's own corners uncovered.
    b.get<Panel>()->cornerRadius = 0;
    b.get<UiRect>()->layer = 5;
    b.setActive(false);
    return b;
}

Object& card(Engine& e, Object& parent, const std::string& name, const std::string& title, Color titleColor) {
    Object& panel = kit::panel(e, name, &parent, {{0.5f, 0.5f}, {760, 460}}, kCard);
    kit::label(e, name + "_title", &panel, {{0.5f, 0}, {720, 80}, {0, 20}, {0.5f, 0}}, title, 52, titleColor);
    return panel;
}

// A row of buttons along the bottom of a card.
void wayOut(Engine& e, ParkingManager& pm, Object& parent, bool withNext) {
    // The buttons carry the same names on each card that uses this, so a lookup by name has to
    // start from one particular card.
    struct Way {
        const char* name;
        const char* caption;
        void (ParkingManager::*op)();
        Color color;
    };
    std::vector<Way> ways = {{"home_btn", "HOME", &ParkingManager::home, kGrey},
                             {"restart_btn", "RETRY", &ParkingManager::restart, kOrange}};
    if (withNext) ways.push_back({"next_btn", "NEXT LEVEL", &ParkingManager::next, kGreen});
    const float w = 220, gap = 20;
    // Centres the row however many buttons it has: two stand at -120 and 120, three at -240, 0 and
    // 240. Three take up 700 of the card's 760, so a fourth would not fit at this width.
    const float x0 = -(static_cast<float>(ways.size()) - 1) * (w + gap) / 2;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        const Way& way = ways[i];
        kit::button(
            e, way.name, &parent, {{0.5f, 1}, {w, 80}, {x0 + static_cast<float>(i) * (w + gap), -28}, {0.5f, 1}},
            way.caption, [&pm, op = way.op] { (pm.*op)(); }, way.color);
    }
}

// Lays out pedals at the bottom right and steering at the bottom left. These buttons have no click
// action; a HoldButton carries the axis and the value for each. The second of a pair is offset by
// 148, which is 24 + 112 plus a gap of 12.
void buildDrivingControls(Engine& e, Object& c, ParkingManager& pm) {
    struct Control {
        const char* name;
        const char* caption;
        const char* axis;
        float value;
        glm::vec2 anchor, offset;
    };
    const Control controls[] = {{"accelerate_btn", "GAS", "Vertical", 1, {1, 1}, {-24, -24}},
                                {"brake_btn", "BRAKE", "Vertical", -1, {1, 1}, {-148, -24}},
                                {"steer_left_btn", "", "Horizontal", -1, {0, 1}, {24, -24}},
                                {"steer_right_btn", "", "Horizontal", 1, {0, 1}, {148, -24}}};
    for (const Control& k : controls) {
        Object& b = kit::button(e, k.name, &c, {k.anchor, {112, 112}, k.offset, k.anchor}, k.caption, nullptr,
                                Color::rgb(0x37474f, 0.8f));
        b.add<HoldButton>(k.axis, k.value);
        // Compares the text; comparing two `const char*` directly would compare addresses.
        if (k.axis == std::string("Horizontal")) {
            b.get<Image>()->sprite = k.value < 0 ? "arrow_left" : "arrow_right";
            pm.steeringButtons.add(&b);
        }
    }
    // In place of the arrows when the player steers with the wheel.
    Object& wheel = kit::button(e, "steering_wheel", &c, {{0, 1}, {220, 220}, {24, -24}, {0, 1}}, "", nullptr,
                                Color{1, 1, 1, 0.85f});
    wheel.get<Image>()->sprite = "steering_wheel";
    wheel.add<SteeringWheelControl>();
    // The wheel takes up the same corner as the arrows, so it starts hidden and the manager is
    // given both to swap them.
    wheel.setActive(false);
    pm.steeringWheel = &wheel;
}

// Builds the whole canvas and fills in the manager's panel and label fields as it goes. `rules` is
// the ParkingLevel on the truck, which receives the hearts and the danger flash.
void buildHud(Engine& e, ParkingManager& pm, ParkingLevel& rules) {
    Object& c = kit::canvas(e, "Canvas");
    buildDrivingControls(e, c, pm);

    Object& coins = kit::panel(e, "coin_panel", &c, {{0, 0}, {220, 56}, {16, 16}, {0, 0}}, kDark);
    pm.coin_text = &coinLabel(e, coins, "coin_text", {{0.5f, 0.5f}, {210, 52}});
    Object& levelPanel = kit::panel(e, "level_panel", &c, {{0.5f, 0}, {240, 56}, {0, 16}, {0.5f, 0}}, kDark);
    kit::label(e, "level_caption", &levelPanel, {{0, 0.5f}, {120, 50}, {10, 0}, {0, 0.5f}}, "LEVEL", 28);
    pm.levelNumberText =
        kit::label(e, "levelNumberText", &levelPanel, {{1, 0.5f}, {100, 50}, {-10, 0}, {1, 0.5f}}, "01", 36, kGold)
            .get<Label>();
    // Hearts are 44 wide and 68 apart, at 14, 82 and 150, so this panel has room for three. A
    // larger kHearts needs a wider panel, and the glow below has to grow with it.
    Object& heartRow = kit::panel(e, "hearts_panel", &c, {{0, 0}, {220, 56}, {16, 80}, {0, 0}}, kDark);
    for (int i = 0; i < ParkingLevel::kHearts; ++i)
        rules.hearts.add(&kit::image(e, indexed("hearts", i), &heartRow,
                                     {{0, 0.5f}, {44, 44}, {14.f + 68.f * static_cast<float>(i), 0}, {0, 0.5f}},
                                     ParkingLevel::kHeartHeld, "circle"));
    // Below the banner, which stands at the top right.
    kit::button(
        e, "pause_btn", &c, {{1, 0}, {96, 64}, {-16, 80}, {1, 0}}, "II",
        [&pm] {
            // The pause and the hold on the player go together: the resume button undoes both, so
            // a change to one of these handlers needs its counterpart in the other.
            pm.PauseBtn();
            pm.stickPlayer();
        },
        kGrey);

    // The danger flash: the hearts glow and a warning shows, leaving the controls free to touch.
    Object& danger = kit::uiNode(e, "heartsAnim", &c, {{0, 0}, {kCanvasWidth, 220}, {0, 0}, {0, 0}, {true, false}});
    kit::label(e, "heartsAnim_text", &danger, {{0.5f, 0}, {600, 70}, {0, 84}, {0.5f, 0}}, "BARRIER HIT!", 48,
               Color::rgb(0xff5252));
    // Reaches 8 beyond the hearts panel on each side (236 by 72 against 220 by 56), so the two
    // must be moved together.
    kit::image(e, "heartsAnim_glow", &danger, {{0, 0}, {236, 72}, {8, 72}, {0, 0}}, Color{1, 0.2f, 0.2f, 0.45f});
    danger.setActive(false);
    rules.heartsAnim = &danger;

    Object& pause = backdrop(e, c, "pausePanel");
    Object& pauseCard = card(e, pause, "pause_card", "PAUSED", Color{1, 1, 1, 1});
    kit::button(
        e, "resume_btn", &pauseCard, {{0.5f, 0.45f}, {320, 80}}, "RESUME",
        [&pm] {
            pm.resume();
            pm.non_stickPlayer();
        },
        kGreen);
    wayOut(e, pm, pauseCard, false);
    kit::keys(pauseCard, {"resume_btn"}, "resume_btn");
    kit::showsRectangle(pause);
    pm.pausePanel = &pause;

    // Completion: first the reward page, then (close) the way on.
    Object& complete = backdrop(e, c, "levelCompletePanel");
    Object& rewardPage = card(e, complete, "reward_page", "PARKED!", kGold);
    // The amounts here and on the video button are fixed text, not read from the manager, so they
    // must be edited whenever the payouts change.
    kit::label(e, "reward_text", &rewardPage, {{0.5f, 0.36f}, {700, 60}}, "+200 coins", 40, kGold);
    pm.rewardAdBtn = &kit::button(
        e, "rewardAdBtn", &rewardPage, {{0.5f, 0.6f}, {420, 80}}, "VIDEO: +200 MORE", [&pm] { pm.watchVideo(); },
        kBlue);
    // Up only when the ad manager says a video is ready.
    pm.rewardAdBtn.get()->setActive(false);
    kit::button(
        e, "close_btn", &rewardPage, {{0.5f, 1}, {260, 72}, {0, -28}, {0.5f, 1}}, "CONTINUE", [&pm] { pm.close(); },
        kGrey);
    kit::keys(rewardPage, {"close_btn"}, "close_btn");
    Object& nextPage = card(e, complete, "next_page", "LEVEL COMPLETE!", kGold);
    pm.coin_text_one = &coinLabel(e, nextPage, "coin_text_one", {{0.5f, 0.42f}, {240, 56}, {40, 0}});
    wayOut(e, pm, nextPage, true);
    kit::keys(nextPage, {"next_btn"}, "home_btn");
    // Both pages share one backdrop, so just the reward page may be active at first.
    nextPage.setActive(false);
    pm.levelCompletePanel = &complete;

    Object& finalPanel = backdrop(e, c, "FinalCompletePanel");
    Object& finalCard = card(e, finalPanel, "final_card", "ALL LEVELS PARKED!", kGold);
    kit::label(e, "final_text", &finalCard, {{0.5f, 0.32f}, {700, 60}}, "You finished every parking level.", 32);
    pm.coin_text_two = &coinLabel(e, finalCard, "coin_text_two", {{0.5f, 0.5f}, {240, 56}, {40, 0}});
    wayOut(e, pm, finalCard, false);
    kit::keys(finalCard, {"home_btn"}, "home_btn");
    pm.FinalCompletePanel = &finalPanel;

    Object& fail = backdrop(e, c, "levelFailPanel");
    Object& failCard = card(e, fail, "fail_card", "LEVEL FAILED", Color::rgb(0xff5252));
    // The number is fixed text and has to follow kHearts if that changes.
    kit::label(e, "fail_text", &failCard, {{0.5f, 0.32f}, {700, 60}}, "Three barriers hit. Try again!", 32);
    pm.coin_text_three = &coinLabel(e, failCard, "coin_text_three", {{0.5f, 0.5f}, {240, 56}, {40, 0}});
    wayOut(e, pm, failCard, false);
    kit::keys(failCard, {"restart_btn"}, "home_btn");
    pm.levelFailPanel = &fail;

    // In play the arrows drive and Escape pauses; Tab still reaches the HUD's buttons.
    kit::keys(c, {}, "pause_btn", false);

    Object& loading = kit::loadingCover(e, "loadingPanel", &c);
    loading.get<Panel>()->cornerRadius = 0;
    loading.setActive(false);  // not up for a frame: its rectangle would be asked for
    pm.loadingPanel = &loading;

    Dashboard& dash = addDashboard(e, c, pm.object());
    // Comes last because the panels must exist by now. A new full-screen panel belongs in this
    // list too; the danger flash is left out since driving goes on beneath it.
    for (Object* cover : {&pause, &complete, &finalPanel, &fail, &loading}) dash.covers.add(cover);
}

}  // namespace

// An entry's position in the table is its level index. Adding an entry is enough for buildWorld()
// to make its lot and spawn point. The table is filled during static initialisation, so other
// files' static initialisers must not call this.
const std::vector<ParkingLayout>& parkingLayouts() { return kLayouts; }

// The physics world is installed before any body or collider is made. The manager comes next
// because buildWorld() fills its lists, and buildHud() follows because it looks up ParkingLevel on
// `pm.player`, which is unset until then.
void buildParkingMode(Engine& e) {
    PhysicsWorld::install(e);
    addSoundServices(e);
    const Palette palette;
    auto& pm = kit::group(e, "ParkingManager").add<ParkingManager>();
    buildWorld(e, pm, palette);
    buildHud(e, pm, *componentOf<ParkingLevel>(pm.player));
}

}  // namespace cs::scenes
