/*
 * Assembles the career scene in one pass: the builders create the objects and hand references to
 * them to GameManager, playUI and GarbageTruckHandle, which share one root object. buildGamePlay
 * fixes the order, since later builders read what earlier ones stored: the yard hangs under
 * gm.map, the HUD needs the walker and the level 1 stops, and the trucks' notices are wired once
 * the HUD exists. Positions in the reference lists carry meaning, so the order of the add calls
 * must be kept. Parts that wait for their moment are built hidden.
 */
#include "scenes/game_play_scene.h"

#include <cmath>
#include <string>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/map_view.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/touch_controls.h"
#include "game/actors/animator_pose.h"
#include "game/actors/cameras.h"
#include "game/actors/look.h"
#include "game/actors/walking.h"
#include "game/ads/ad_panels.h"
#include "game/career/game_manager.h"
#include "game/career/garbage_pickup.h"
#include "game/career/garbage_unloading.h"
#include "game/career/gifts.h"
#include "game/career/mini_map.h"
#include "game/career/play_ui.h"
#include "game/career/vehicle_body.h"
#include "game/career/vehicle_control.h"
#include "game/core/audio_clips.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_services.h"
#include "game/menus/system_setting.h"
#include "scenes/ad_kit.h"
#include "scenes/city_life.h"
#include "scenes/city_map.h"
#include "scenes/scene_kit.h"
#include "scenes/vehicle_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

// Objects built with the same entry share one material, so a change to it shows on all of them,
// even though buildGamePlay holds the palette const. A part that must change alone needs a
// material of its own.
struct Palette {
    MaterialPtr ground = makeMaterial("grass", Color::rgb(0x6fa85a));
    MaterialPtr road = makeMaterial("asphalt", Color::rgb(0x3b3f45));
    MaterialPtr marking = makeMaterial("road_marking", Color::rgb(0xf5f5f0));
    MaterialPtr pavement = makeMaterial("pavement", Color::rgb(0xb9b4aa));
    MaterialPtr building = makeMaterial("building", Color::rgb(0xd8c8a8));
    MaterialPtr buildingAlt = makeMaterial("building_alt", Color::rgb(0xa9b8c9));
    MaterialPtr buildingRed = makeMaterial("building_red", Color::rgb(0xb5654f));
    MaterialPtr roof = makeMaterial("roof", Color::rgb(0x5d5d66));
    MaterialPtr tree = makeMaterial("tree", Color::rgb(0x2f7d3a));
    MaterialPtr treeLight = makeMaterial("tree_light", Color::rgb(0x4f9a3c));
    MaterialPtr bark = makeMaterial("bark", Color::rgb(0x6b4f36));
    MaterialPtr kerb = makeMaterial("kerb", Color::rgb(0xd4d0c8));
    MaterialPtr laneDashes = makeMaterial("lane_dashes", Color::rgb(0xf5f5f0));
    MaterialPtr zebra = makeMaterial("zebra", Color::rgb(0xf0f0ea));
    MaterialPtr door = makeMaterial("door", Color::rgb(0x4e3526));
    MaterialPtr shutter = makeMaterial("shutter", Color::rgb(0x7d8790));
    MaterialPtr awning = makeMaterial("awning", Color::rgb(0x2e7d6b));
    MaterialPtr awningRed = makeMaterial("awning_red", Color::rgb(0xb23a3a));
    MaterialPtr roofPlant = makeMaterial("roof_plant", Color::rgb(0x8c8f94));
    MaterialPtr lampPole = makeMaterial("lamp_pole", Color::rgb(0x3c4148));
    MaterialPtr lampHead = makeMaterial("lamp_head", Color::rgb(0xfff3c4));
    MaterialPtr litterBin = makeMaterial("litter_bin", Color::rgb(0x37474f));
    MaterialPtr signBoard = makeMaterial("sign_board", Color::rgb(0xfbc02d));
    MaterialPtr signInk = makeMaterial("sign_ink", Color::rgb(0x1b5e20));
    MaterialPtr yard = makeMaterial("yard", Color::rgb(0x8a7a62));
    MaterialPtr wall = makeMaterial("yard_wall", Color::rgb(0x9e9e9e));
    MaterialPtr gate = makeMaterial("gate", Color::rgb(0xd84315));
    MaterialPtr pit = makeMaterial("dump_pit", Color::rgb(0x4e342e));
    MaterialPtr trashBin = makeMaterial("trash_bin", Color::rgb(0x2e7d32));
    MaterialPtr garbage = makeMaterial("garbage", Color::rgb(0x6d5a3a));
    MaterialPtr truckBody = makeMaterial("truck_body", Color::rgb(0xf2a900));
    MaterialPtr truckDark = makeMaterial("truck_dark", Color::rgb(0x333333));
    MaterialPtr glass = makeMaterial("glass", Color::rgb(0x2a3f55));
    MaterialPtr grille = makeMaterial("grille", Color::rgb(0x555a60));
    MaterialPtr headlight = makeMaterial("headlight", Color::rgb(0xfff6d0));
    MaterialPtr tailLight = makeMaterial("tail_light", Color::rgb(0xd50000));
    MaterialPtr stripe = makeMaterial("reflective_stripe", Color::rgb(0xf2f2f2));
    MaterialPtr rib = makeMaterial("body_rib", Color::rgb(0x4a4a4a));
    MaterialPtr liftArm = makeMaterial("lift_arm", Color::rgb(0x5f6670));
    MaterialPtr tailgate = makeMaterial("tailgate", Color::rgb(0x6b7178));
    MaterialPtr trashLid = makeMaterial("trash_lid", Color::rgb(0x1b5e20));
    MaterialPtr cargo = makeMaterial("cargo_truck", Color::rgb(0x1e88e5));
    MaterialPtr skin = makeMaterial("worker", Color::rgb(0xff7043));
    MaterialPtr marker = makeMaterial("checkpoint", Color::rgb(0x42f5c8));
    MaterialPtr drop = makeMaterial("drop_point", Color::rgb(0xffeb3b));
    MaterialPtr gift = makeMaterial("gift", Color::rgb(0xe040fb));
    MaterialPtr coin = makeMaterial("coin", Color::rgb(0xffd54f));
    MaterialPtr beacon = makeMaterial("beacon", Color::rgb(0xff9100));
    MaterialPtr arrow = makeMaterial("arrow", Color::rgb(0x00e676));
    // Red dragon, black dragon, coins, dog, man.
    MaterialPtr gifts[5] = {makeMaterial("red_dragon", Color::rgb(0xd32f2f)),
                            makeMaterial("black_dragon", Color::rgb(0x212121)),
                            makeMaterial("coins", Color::rgb(0xffd54f)), makeMaterial("dog", Color::rgb(0x8d6e63)),
                            makeMaterial("man", Color::rgb(0x5c6bc0))};
    Palette() {
        marker->emissive = drop->emissive = beacon->emissive = arrow->emissive = 0.6f;
        headlight->emissive = tailLight->emissive = 0.7f;
        road->striped = true;
        laneDashes->pattern = zebra->pattern = Material::Pattern::Dashes;
        laneDashes->patternPeriod = 6;
        zebra->patternPeriod = 1.2f;
        for (const MaterialPtr& m : {building, buildingAlt, buildingRed}) m->pattern = Material::Pattern::Windows;
        lampHead->emissive = 0.5f;
    }
};

glm::vec3 at(glm::vec2 p, float y = 0) { return {p.x, y, p.y}; }

// One size for the street boxes, the box on the truck's hook and the boxes set down in level 1, so
// one can stand in for another without a visible change.
const glm::vec3 kTrashBoxSize{2.2f, 1.4f, 2.2f};

// kit::box only draws; the collider added here, of the same size, makes the box solid. Children
// are placed in metres from the box's middle, not in fractions of its size.
Object& solidBox(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, glm::vec3 size,
                 const MaterialPtr& m) {
    Object& o = kit::box(e, name, parent, pos, size, m);
    o.add<BoxCollider>(size);
    return o;
}

// A volume has no mesh and, as a trigger, reports contact without blocking. Its tag is what tells
// a checkpoint, a gate or a gift apart.
Object& volume(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, glm::vec3 size,
               const std::string& tag) {
    Object& o = kit::group(e, name, parent, pos);
    o.setTag(tag);
    o.add<BoxCollider>(size).isTrigger = true;
    return o;
}

// An object that moves through keyed local poses as its Animator's states say.
Animator& posed(Object& o, const std::string& param, const std::string& closedParam, glm::vec3 restEuler,
                glm::vec3 openEuler, float seconds, glm::vec3 restPos = glm::vec3(0),
                glm::vec3 openPos = glm::vec3(0)) {
    // The Animator decides the state and the AnimatorPose on the same object turns it into a
    // transform. Only the opening has timed keys; the closed state is a single key at rest.
    auto& a = o.add<Animator>();
    a.addState({"Base Layer.closed", 0, false, ""});
    a.addState({"Base Layer.open", seconds, false, ""});
    a.addTransition({"", "Base Layer.open", param, true});
    // With an empty closedParam there is no way back from open. The yard gates are built like
    // that; the back door passes a parameter and can shut.
    if (!closedParam.empty()) a.addTransition({"Base Layer.open", "Base Layer.closed", closedParam, true});
    auto& pose = o.add<AnimatorPose>();
    // A zero vector stands for "not given": the rest position then comes from the object's current
    // place, and the open position from the rest one, which makes a pure turn. The object must
    // therefore be placed before this call.
    const glm::vec3 rp = restPos == glm::vec3(0) ? o.localPosition() : restPos;
    const glm::vec3 op = openPos == glm::vec3(0) ? rp : openPos;
    pose.poses["Base Layer.closed"] = {{0, rp, restEuler}};
    pose.poses["Base Layer.open"] = {{0, rp, restEuler}, {seconds, op, openEuler}};
    o.setLocalEuler(restEuler);
    return a;
}

// ---- The city ---------------------------------------------------------------------------------

void tree(Engine& e, Object& parent, int n, glm::vec2 where, const Palette& p) {
    // The trunk is 3.2 m tall with its middle at 1.6, so it stands on the ground; the crown is
    // placed from the trunk's middle, which puts it at 1.6 + 2.6 = 4.2 m.
    Object& trunk =
        kit::mesh(e, indexed("tree", n), &parent, Shape::Cylinder, at(where, 1.6f), {0.5f, 3.2f, 0.5f}, p.bark);
    kit::mesh(e, indexed("crown", n), &trunk, Shape::Sphere, {0, 2.6f, 0}, {4.2f, 3.8f, 4.2f},
               n % 3 ? p.tree : p.treeLight);
}

void streetLamp(Engine& e, Object& parent, int n, glm::vec2 where, const Palette& p) {
    Object& pole =
        kit::mesh(e, indexed("street_lamp", n), &parent, Shape::Cylinder, at(where, 2.75f), {0.2f, 5.5f, 0.2f}, p.lampPole);
    kit::box(e, indexed("lamp_head", n), &pole, {0, 2.75f, 0}, {0.7f, 0.22f, 0.7f}, p.lampHead);
}

void buildCity(Engine& e, GameManager& gm, const Palette& p) {
    Object& sun = kit::group(e, "Sun");
    sun.add<Sun>();

    Object& map = kit::group(e, "map");
    // Stored before anything else is built: buildYard later hangs the yard under gm.map.
    gm.map = &map;
    // One ground slab carries everything; roads and pavements are paint on it.
    Object& ground = kit::box(e, "ground", &map, {85, -0.5f, 0}, {460, 1, 300}, p.ground);
    // The slab's middle is half its thickness below zero, so its top is y = 0, the level the other
    // heights count from. It spans x -145 to 315 and z -150 to 150, just where the edge walls
    // stand.
    ground.add<BoxCollider>(glm::vec3(460, 1, 300));
    const float edgeX[2] = {-145, 315}, edgeZ[2] = {-150, 150};
    for (int i = 0; i < 2; ++i) {
        solidBox(e, indexed("edge_wall_x", i), &map, {edgeX[i], 1.5f, 0}, {1, 3, 300}, p.wall);
        solidBox(e, indexed("edge_wall_z", i), &map, {85, 1.5f, edgeZ[i]}, {460, 3, 1}, p.wall);
    }

    Object& roads = kit::group(e, "roads", &map);
    const auto& nodes = city::nodes();
    const auto& list = city::roads();
    for (std::size_t r = 0; r < list.size(); ++r) {
        // Yard roads get no asphalt, since the yard's floor covers that ground; they still count
        // as roads for the corner map.
        if (list[r].inYard) continue;
        const glm::vec2 a = nodes[static_cast<std::size_t>(list[r].a)];
        const glm::vec2 b = nodes[static_cast<std::size_t>(list[r].b)];
        const float len = glm::distance(a, b);
        const float h = city::roadHeading(static_cast<int>(r));
        // Strips run half a road width past both nodes, so a 100 m road is drawn 114 m long and
        // the corners close. Pavement, asphalt and paint lie at rising heights (tops at 0.02, 0.04
        // and 0.047 m), because surfaces at one height would flicker.
        Object& kerb = kit::box(e, indexed("pavement_strip", static_cast<int>(r)), &roads, at((a + b) * 0.5f, 0.01f),
                                {city::kRoadWidth + 12, 0.02f, len + city::kRoadWidth}, p.pavement);
        // Boxes are laid out along z, and heading 0 is +z, so the road's heading is the turn to
        // apply.
        kerb.setLocalEuler({0, h, 0});
        Object& seg = kit::box(e, indexed("road", static_cast<int>(r)), &roads, at((a + b) * 0.5f, 0.03f),
                               {city::kRoadWidth, 0.02f, len + city::kRoadWidth}, p.road);
        seg.setLocalEuler({0, h, 0});
        kit::box(e, indexed("road_line", static_cast<int>(r)), &seg, {0, 0.012f, 0}, {0.3f, 0.01f, len - 16},
                 p.laneDashes);
        // Kerbstones along both edges, open where the crossing roads come in.
        for (int side = 0; side < 2; ++side)
            kit::box(e, indexed("kerb", static_cast<int>(r) * 2 + side), &seg,
                     {side ? city::kRoadWidth / 2 + 0.15f : -(city::kRoadWidth / 2 + 0.15f), 0.06f, 0},
                     {0.32f, 0.14f, len - city::kRoadWidth - 2}, p.kerb);
        // A zebra crossing before each junction of the inner grid.
        if (static_cast<int>(r) < 12)
            for (int end = 0; end < 2; ++end)
                kit::box(e, indexed("crossing", static_cast<int>(r) * 2 + end), &seg,
                         {0, 0.012f, (end ? 1.f : -1.f) * (len / 2 - city::kRoadWidth / 2 - 2.5f)},
                         {city::kRoadWidth - 1.2f, 0.01f, 3}, p.zebra);
    }

    // Blocks of the inner grid: a pavement and four buildings each, set back from the roads.
    Object& blocks = kit::group(e, "blocks", &map);
    const MaterialPtr facades[3] = {p.building, p.buildingAlt, p.buildingRed};
    int b = 0;
    for (int bx = 0; bx < 2; ++bx)
        for (int bz = 0; bz < 2; ++bz) {
            const glm::vec2 c{-50.f + 100.f * bx, -50.f + 100.f * bz};
            // 86 m reaches 43 m from the middle on each side, exactly to the road's edge at 50 -
            // 7.
            kit::box(e, indexed("pavement", bx * 2 + bz), &blocks, at(c, 0.05f), {86, 0.1f, 86}, p.pavement);
            for (int q = 0; q < 4; ++q, ++b) {
                // q picks a quarter: x from q % 2, z from q / 2. With 28 m houses at 19 m from the
                // middle, the gap between two of them is 10 m, as is the strip left to the road.
                const glm::vec2 o{q % 2 ? 19.f : -19.f, q / 2 ? 19.f : -19.f};
                // Varied but repeatable: b = 0 to 4 gives 10, 20, 30, 15 and 25 m, then it starts
                // over.
                const float height = 10.f + static_cast<float>((b * 7) % 5) * 5.f;
                Object& house = solidBox(e, indexed("building", b), &blocks, at(c + o, height / 2), {28, height, 28},
                                         facades[b % 3]);
                // Children of the house are placed from its middle, so +height / 2 is the roof and
                // -height / 2 the ground.
                kit::box(e, indexed("roof", b), &house, {0, height / 2 + 0.25f, 0}, {28.5f, 0.5f, 28.5f}, p.roof);
                kit::box(e, indexed("roof_plant", b), &house, {(b % 2 ? 5.f : -5.f), height / 2 + 1.5f, 4},
                         {5, 2.5f, 4}, p.roofPlant);
                // The front door on the side that faces the street, under an awning.
                const float out = o.x > 0 ? 14.05f : -14.05f;
                // 14.05 is 5 cm past the wall at 14, so the thin door shows in front of it. The
                // door faces along x and sits toward the block's outer corner in z.
                kit::box(e, indexed("door", b), &house, {out, -height / 2 + 1.3f, o.y > 0 ? 4.f : -4.f},
                         {0.12f, 2.6f, 2.2f}, p.door);
                // The next facade in the row is red only when this one is building_alt, so red
                // awnings land there and the red houses get the green one.
                kit::box(e, indexed("awning", b), &house, {out + (o.x > 0 ? 0.6f : -0.6f), -height / 2 + 2.9f, o.y > 0 ? 4.f : -4.f},
                         {1.3f, 0.18f, 3.4f}, facades[(b + 1) % 3] == p.buildingRed ? p.awningRed : p.awning);
            }
            // Street furniture round the block: trees halfway along each side, a lamp at each
            // corner, a litter bin by two of them. Visual only: nothing here stands in the way.
            for (int k = 0; k < 4; ++k) {
                // Unique over the four blocks, 0 to 15; the trees planted further down carry on
                // from 16.
                const int n = (bx * 2 + bz) * 4 + k;
                const glm::vec2 side = k == 0 ? glm::vec2(38, 0) : k == 1 ? glm::vec2(-38, 0) : k == 2 ? glm::vec2(0, 38)
                                                                                                     : glm::vec2(0, -38);
                tree(e, blocks, n, c + side, p);
                const glm::vec2 corner{k % 2 ? 40.f : -40.f, k / 2 ? 40.f : -40.f};
                streetLamp(e, blocks, n, c + corner, p);
                if (k % 2 == 0)
                    kit::mesh(e, indexed("litter_bin", n / 2), &blocks, Shape::Cylinder,
                               at(c + corner + glm::vec2(0, corner.y > 0 ? -1.6f : 1.6f), 0.5f), {0.7f, 1.0f, 0.7f},
                               p.litterBin);
            }
        }
    // The east side: low depots and trees round the yard's roads.
    const glm::vec2 depots[] = {{130, -50}, {130, 50}, {150, -75}, {150, 75}, {240, -70}, {240, 70}};
    for (int i = 0; i < 6; ++i) {
        // The name and the count matter: placeCityLife looks the depots up as depot 0 to 5 and
        // sets its roof fans by the size of their mesh.
        Object& depot = solidBox(e, indexed("depot", i), &blocks, at(depots[i], 4), {24, 8, 24}, facades[(i + 1) % 3]);
        kit::box(e, indexed("depot_roof", i), &depot, {0, 4.2f, 0}, {24.6f, 0.4f, 24.6f}, p.roof);
        kit::box(e, indexed("depot_door", i), &depot, {depots[i].x < 200 ? -12.05f : 12.05f, -1.5f, 0},
                 {0.12f, 5, 7}, p.shutter);
    }
    for (int i = 0; i < 8; ++i) tree(e, blocks, 16 + i, {-125.f + 35.f * static_cast<float>(i), i % 2 ? 122.f : -122.f}, p);
}

// ---- The dumping yard -------------------------------------------------------------------------

struct YardParts {
    // In the order of Yard::gates: west, north, south, east. The trucks' door_open to door_open4
    // are filled by the same index.
    Ref<Object> gates[4];
    Ref<Object> unloadingPose;
    RefList<Object> particles;
    // Stands at the west gate; the arrow over the truck points to it.
    Ref<Object> target;
};

// The yard's signs, high over the west and east gates where the trucks come in (a board with a
// recycling mark of three arrows), and a post with a panel by each drop point. Visual only.
void yardSigns(Engine& e, Object& yard, const Palette& p) {
    const city::Yard& y = city::yard();
    // Posts stand 1.5 m outside the opening on either side: 7 + 1.5 = 8.5 m from its middle.
    const float half = y.gateWidth / 2 + 1.5f;
    for (int g : {0, 3}) {
        const glm::vec2 gate = y.gates[g];
        // West is -x and east is +x, so this factor moves the posts and the arrows to the approach
        // side of either gate.
        const float outward = g == 0 ? -1.f : 1.f;
        Object& sign = kit::group(e, indexed("yard_sign", g == 0 ? 0 : 1), &yard, at(gate + glm::vec2(outward * 1.5f, 0)));
        for (int side = 0; side < 2; ++side)
            kit::box(e, indexed("yard_sign_post", (g == 0 ? 0 : 2) + side), &sign, {0, 3.5f, side ? half : -half},
                     {0.35f, 7, 0.35f}, p.lampPole);
        kit::box(e, indexed("yard_sign_board", g == 0 ? 0 : 1), &sign, {0, 7.2f, 0}, {0.3f, 2.4f, 2 * half + 0.6f},
                 p.signBoard);
        for (int a = 0; a < 3; ++a) {
            Object& arrow = kit::mesh(e, indexed("yard_sign_arrow", (g == 0 ? 0 : 3) + a), &sign, Shape::Wedge,
                                       {outward * 0.2f, 7.2f, -1.6f + 1.6f * static_cast<float>(a)},
                                       {0.9f, 0.12f, 1.2f}, p.signInk);
            // A third of a turn between neighbours, -90, 30 and 150 degrees, makes the three
            // arrows point round a circle.
            arrow.setLocalEuler({-90.f + 120.f * static_cast<float>(a), 90, 0});
        }
    }
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 d = y.dropPoints[i];
        // The post goes on the pad's outer side, 3.5 m from its middle and 1 m off its edge: the
        // pad at (180, 5) gets its post at (176.5, 5).
        const glm::vec2 post = d + glm::vec2(d.x < 200 ? -(y.dropSize / 2 + 1) : y.dropSize / 2 + 1, 0);
        Object& pole = kit::box(e, indexed("drop_sign", i), &yard, at(post, 1.5f), {0.2f, 3, 0.2f}, p.lampPole);
        kit::box(e, indexed("drop_sign_panel", i), &pole, {0, 1.3f, 0}, {0.12f, 1.0f, 1.0f}, p.drop);
    }
}

YardParts buildYard(Engine& e, GameManager& gm, const Palette& p) {
    const city::Yard& y = city::yard();
    YardParts parts;
    Object& yard = kit::group(e, "dumping_yard", gm.map.get());
    const glm::vec2 size = y.max - y.min, mid = (y.min + y.max) * 0.5f;
    kit::box(e, "yard_floor", &yard, at(mid, 0.03f), {size.x, 0.04f, size.y}, p.yard);

    // Walls with an opening per gate: west and east run along z, north and south along x.
    const float half = y.gateWidth / 2;
    auto wallRun = [&](const std::string& name, glm::vec2 from, glm::vec2 to) {
        const glm::vec2 c = (from + to) * 0.5f;
        const glm::vec2 d = to - from;
        // A run has no extent across its length, so the 1 m minimum supplies the thickness: from
        // (160, -40) to (160, -7) it gives a box of 1 x 3 x 33 m.
        solidBox(e, name, &yard, at(c, 1.5f), {std::max(std::abs(d.x), 1.f), 3, std::max(std::abs(d.y), 1.f)}, p.wall);
    };
    wallRun("yard_wall_w0", {y.min.x, y.min.y}, {y.min.x, -half});
    wallRun("yard_wall_w1", {y.min.x, half}, {y.min.x, y.max.y});
    wallRun("yard_wall_e0", {y.max.x, y.min.y}, {y.max.x, -half});
    wallRun("yard_wall_e1", {y.max.x, half}, {y.max.x, y.max.y});
    // The north and south openings are centred on mid.x = 200, the x of their gates, while the
    // west and east ones take z = 0 as their centre; moving a gate in the plan means moving these
    // too.
    wallRun("yard_wall_n0", {y.min.x, y.max.y}, {mid.x - half, y.max.y});
    wallRun("yard_wall_n1", {mid.x + half, y.max.y}, {y.max.x, y.max.y});
    wallRun("yard_wall_s0", {y.min.x, y.min.y}, {mid.x - half, y.min.y});
    wallRun("yard_wall_s1", {mid.x + half, y.min.y}, {y.max.x, y.min.y});

    // Four swing gates, hinged at one post, swinging into the yard; each opens as a truck drives
    // into the volume that reaches well out in front of it, so it is open before the truck arrives.
    static const char* kGateNames[] = {"door_open", "door_open2", "door_open3", "door_open4"};
    // A truck at full speed crosses a gate's volume up to the gate in over a second; the gate
    // swings open in 0.6 s.
    constexpr float kGateReach = 32;
    struct GateLayout {
        // The end of the opening where the panel hangs; the panel reaches from here in +z or +x.
        glm::vec2 hinge;
        bool alongZ;      // the closed panel runs along z
        float openYaw;    // degrees, into the yard
        glm::vec3 reach;  // the volume's extents
    };
    // The sign of openYaw follows from the hinge end: a yaw of 90 turns +z toward +x and +x toward
    // -z. West and north gates thus open inward at 90, south and east at -90.
    const GateLayout layouts[4] = {
        {{y.gates[0].x, -half}, true, 90, {kGateReach, 5, y.gateWidth}},
        {{y.gates[1].x - half, y.gates[1].y}, false, 90, {y.gateWidth, 5, kGateReach}},
        {{y.gates[2].x - half, y.gates[2].y}, false, -90, {y.gateWidth, 5, kGateReach}},
        {{y.gates[3].x, -half}, true, -90, {kGateReach, 5, y.gateWidth}},
    };
    for (int g = 0; g < 4; ++g) {
        const GateLayout& l = layouts[g];
        Object& hinge = kit::group(e, kGateNames[g], &yard, at(l.hinge));
        // The panel's middle is half a width from the hinge, so turning the hinge swings the panel
        // like a door; at 0 it fills the opening.
        const glm::vec3 panelAt = l.alongZ ? glm::vec3(0, 1.5f, half) : glm::vec3(half, 1.5f, 0);
        const glm::vec3 panelSize = l.alongZ ? glm::vec3(0.4f, 3, y.gateWidth) : glm::vec3(y.gateWidth, 3, 0.4f);
        solidBox(e, indexed("gate_panel", g), &hinge, panelAt, panelSize, p.gate);
        posed(hinge, "is_door_open", "", {0, 0, 0}, {0, l.openYaw, 0}, 0.6f);
        // Hung under the yard and not under the hinge, so the volume stays put while the panel
        // swings. It is centred on the gate, so 16 of the 32 m lie outside. The gate's name serves
        // as its tag.
        volume(e, indexed("gate_volume", g), &yard, at(y.gates[g], 2.5f), l.reach, kGateNames[g]);
        parts.gates[g] = &hinge;
    }

    for (int i = 0; i < 4; ++i) {
        // A pad is a low solid block with its own tag, so the sensor at the truck's back can tell
        // it from the ground around it. Its middle at 0.075 m puts the underside on the ground.
        Object& d = solidBox(e, indexed("garbageDropPoints", i), &yard, at(y.dropPoints[i], 0.075f),
                             {y.dropSize, 0.15f, y.dropSize}, p.drop);
        d.setTag("drop");
        gm.garbageDropPoints.add(&d);
    }
    Object& pose = kit::marker(e, "garbageSpawn", &yard, at(y.unloading.at), y.unloading.heading);
    parts.unloadingPose = &pose;
    // The pit behind the unloading pose, where the load lands.
    const glm::vec2 behind =
        y.unloading.at -
        glm::vec2(std::sin(glm::radians(y.unloading.heading)), std::cos(glm::radians(y.unloading.heading))) * 9.f;
    // Heading -90 looks along -x, so 9 m behind (200, 0) is (209, 0).
    kit::box(e, "dump_pit", &yard, at(behind, 0.05f), {9, 0.06f, 9}, p.pit);
    for (int i = 0; i < 3; ++i) {
        Object& dust = kit::mesh(e, indexed("Particles", i), &yard, Shape::Sphere,
                                 at(behind + glm::vec2(-2.f + 2.f * i, 0), 1.5f), {2, 2, 2}, p.garbage);
        // A hidden object is not created until it is shown, so playOnCreate starts the dust when
        // the effect is first switched on.
        dust.add<ParticleEffect>().playOnCreate = true;
        dust.setActive(false);
        parts.particles.add(&dust);
    }
    for (int t = 0; t < 2; ++t) {
        Object& pile = kit::mesh(e, indexed("garbageThrowAnim", t), &yard, Shape::Sphere,
                                 at(behind + glm::vec2(0, t ? 2.f : -2.f), 0.6f), {5, 2, 5}, p.garbage);
        pile.setActive(false);
        gm.garbageThrowAnim.add(&pile);
    }
    parts.target = &kit::marker(e, "target", &yard, at(y.gates[0], 2));
    yardSigns(e, yard, p);
    return parts;
}

// ---- Trash boxes --------------------------------------------------------------------------------

void trashBoxes(Engine& e, Object& parent, const std::string& prefix, const std::vector<city::TrashSpot>& spots,
                const Palette& p) {
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // A street container as wide as the truck's hook, so a truck lined up on it sees it.
        Object& box = kit::box(e, indexed(prefix, static_cast<int>(i)), &parent, at(spots[i].at, 0.7f),
                               {kTrashBoxSize.x, kTrashBoxSize.y, kTrashBoxSize.z}, p.trashBin);
        box.setTag("attach");
        // The collider spans 0 to 1.4 m above the ground, which takes in the height of 1 m at
        // which the truck's front sensor looks.
        box.add<BoxCollider>(kTrashBoxSize);
        // The load stands 0.2 m above the box's top, so a full box can be told from an empty one
        // at a distance; GarbageHide keeps the reference to it along with the weight in kg.
        Object& content = kit::box(e, prefix + "_garbage[" + std::to_string(i) + "]", &box, {0, 0.75f, 0},
                                   {kTrashBoxSize.x - 0.2f, 0.3f, kTrashBoxSize.z - 0.2f}, p.garbage);
        auto& hide = box.add<GarbageHide>();
        hide.garbage = &content;
        hide.garbageWeight = spots[i].weight;
    }
}

// ---- Levels: groups, start poses, checkpoints, reset points -----------------------------------

// The volume the walking player enters to take the wheel: carried on the vehicle's right, clear
// of its body (a vehicle never touches a volume it carries itself).
void checkpoint(Engine& e, const std::string& name, Object& vehicle, float halfWidth, const Palette& p) {
    // The volume starts 0.75 m off the vehicle's side and ends at 2.75 m: its middle is 1.75 m out
    // and it is 2 m wide. It moves with the vehicle, so the player can board wherever that was
    // left.
    Object& cp = volume(e, name, &vehicle, {halfWidth + 1.75f, 1.2f, 0}, {2, 2.4f, 2.5f}, "check_point");
    kit::mesh(e, name + "_ring", &cp, Shape::Cylinder, {0, -1.15f, 0}, {2.2f, 0.1f, 2.2f}, p.marker);
}

void buildLevels(Engine& e, GameManager& gm, const Palette& p) {
    Object& levels = kit::group(e, "levels");
    Object& poses = kit::group(e, "start_poses");
    // Levels count from 1 and lists from 0. mode_2_levels and player_poistion hold level l at l -
    // 1; mode_2_vehicle_position starts with level 2 and holds level l at l - 2.
    for (int l = 1; l <= kCareerLevels; ++l) {
        Object& g = kit::group(e, indexed("mode_2_levels", l - 1), &levels);
        g.setActive(false);  // the level's own group is shown when it starts
        gm.mode_2_levels.add(&g);
        // truckStart works from level 2 on, so level 1 takes the cargo truck's start instead.
        const city::Pose truck = l == 1 ? city::cargoStart() : city::truckStart(l);
        const city::Pose walker = city::playerStart(truck);
        gm.player_poistion.add(
            &kit::marker(e, indexed("player_poistion", l - 1), &poses, at(walker.at), walker.heading));
        if (l >= 2)
            gm.mode_2_vehicle_position.add(
                &kit::marker(e, indexed("mode_2_vehicle_position", l - 2), &poses, at(truck.at), truck.heading));
    }
    Object& freeLevel = kit::group(e, "freeMode_level", &levels);
    freeLevel.setActive(false);
    gm.freeMode_level = &freeLevel;
    const city::Pose freeTruck = city::freeModeTruckStart();
    const city::Pose freeWalker = city::playerStart(freeTruck);
    gm.freeMode_vehicle_position.add(
        &kit::marker(e, "freeMode_vehicle_position[0]", &poses, at(freeTruck.at), freeTruck.heading));
    gm.freeMode_player_position.add(
        &kit::marker(e, "freeMode_player_position[0]", &poses, at(freeWalker.at), freeWalker.heading));
    const city::Pose cargo = city::cargoStart();
    gm.cargoTruck_poistion.add(&kit::marker(e, "cargoTruck_poistion[0]", &poses, at(cargo.at), cargo.heading));
    // Under the free level's own group, so these boxes appear and vanish with it; the career boxes
    // live under allTrashBox instead.
    trashBoxes(e, freeLevel, "freeMode_trash", city::freeModeTrash(), p);

    // Hangs under the levels group itself and not under one level's group, so hiding a level
    // leaves the reset points alone.
    Object& resets = kit::group(e, "reset_points", &levels);
    for (int i = 0; i < 4; ++i) {
        const city::Pose r = city::resetPoint(i);
        gm.mode_2_level3.add(&kit::marker(e, indexed("mode_2_level3", i), &resets, at(r.at), r.heading));
    }

    // Career level 1: the five road-side stops and the boxes placed at them.
    Object& l1 = *gm.mode_2_levels.at(0).get();
    for (int i = 0; i < 5; ++i) {
        const glm::vec2 stop = city::cargoStop(i);
        Object& cp = volume(e, indexed("l1_checkPoint", i), &l1, at(stop, 1.5f), {5, 3, 4}, "check_point");
        kit::box(e, indexed("l1_stop_mark", i), &cp, {0, -1.45f, 0}, {5, 0.05f, 4}, p.marker);
        // 4.5 m to the right of the stop, at x = 9, is past the road's edge at 7, so the box
        // stands on the pavement. Unlike the boxes from trashBoxes it gets neither a collider nor
        // the attach tag.
        Object& onRoad = kit::box(e, indexed("garbageTrashOnRoad", i), &l1, at(stop + glm::vec2(4.5f, 0), 0.7f),
                                  kTrashBoxSize, p.trashBin);
        onRoad.setActive(false);
        // Stop i and its box share an index, and the cargo truck's bed has a box for the same i,
        // so the three lists must keep the same length and order.
        gm.l1_checkPoint.add(&cp);
        gm.garbageTrashOnRoad.add(&onRoad);
    }
}

// ---- Trucks -------------------------------------------------------------------------------------

// What makes a garbage truck read as one: the cab's glass, lights, bumper and mirrors, the
// chassis, the reflective stripes and ribs of the packer body and the hopper's rim.
void truckDetails(Engine& e, Object& v, int i, const VehicleShape& shape, float bodyFront, float cabLength,
                  float cabTop, const Palette& p) {
    // Everything is measured from the shape, so both trucks get the same details at their own
    // size. y counts from the ground, z from the vehicle's middle with the front at +len / 2.
    const float len = shape.length, w = shape.width, c = shape.clearance, top = shape.height + c;
    const std::string n = "_" + std::to_string(i);
    auto part = [&](const char* name, glm::vec3 at, glm::vec3 size, const MaterialPtr& m) -> Object& {
        Object& o = kit::box(e, name + n, &v, at, size, m);
        return o;
    };
    // Mirrors a part about the middle: x gives the distance to either side and at.x is ignored.
    auto pair = [&](const char* name, float x, glm::vec3 at, glm::vec3 size, const MaterialPtr& m) {
        for (int side = 0; side < 2; ++side)
            kit::box(e, std::string(name) + (side ? "_r" : "_l") + n, &v, {side ? x : -x, at.y, at.z}, size, m);
    };
    const float front = len / 2;
    part("chassis", {0, c + 0.05f, 0}, {w - 0.5f, 0.3f, len - 0.5f}, p.truckDark);
    part("bumper", {0, c + 0.1f, front + 0.1f}, {w + 0.1f, 0.36f, 0.3f}, p.truckDark);
    part("grille", {0, c + 0.75f, front + 0.01f}, {w - 0.7f, 0.6f, 0.05f}, p.grille);
    pair("headlight", w / 2 - 0.35f, {0, c + 0.62f, front + 0.02f}, {0.42f, 0.24f, 0.05f}, p.headlight);
    part("windscreen", {0, c + 1.55f, front + 0.01f}, {w - 0.3f, 0.85f, 0.05f}, p.glass);
    pair("side_window", w / 2 + 0.01f, {0, c + 1.55f, front - 0.75f}, {0.05f, 0.7f, 1.1f}, p.glass);
    pair("mirror", w / 2 + 0.28f, {0, c + 1.55f, front - 0.25f}, {0.08f, 0.45f, 0.2f}, p.truckDark);
    pair("step", w / 2 - 0.1f, {0, c + 0.05f, front - 1.2f}, {0.3f, 0.1f, 0.6f}, p.truckDark);
    part("light_bar", {0, cabTop + 0.07f, front - 0.45f}, {0.9f, 0.14f, 0.3f}, p.beacon);
    (void)cabLength;
    // bodyFront is a position, not a length: the body runs from -len / 2 to bodyFront. With len =
    // 8 and bodyFront = 1.6 it is 5.6 m long with its middle at -1.2.
    const float bodyLength = bodyFront + len / 2, bodyMid = (bodyFront - len / 2) / 2;
    pair("stripe", w / 2 + 0.01f, {0, c + 1.0f, bodyMid}, {0.03f, 0.2f, bodyLength - 0.3f}, p.stripe);
    pair("stripe_top", w / 2 + 0.01f, {0, top - 0.35f, bodyMid}, {0.03f, 0.12f, bodyLength - 0.3f}, p.stripe);
    for (int r = 0; r < 3; ++r) {
        const float z = bodyMid + (static_cast<float>(r) - 1) * bodyLength * 0.3f;
        pair(("rib" + std::to_string(r)).c_str(), w / 2 + 0.02f, {0, (c + 0.3f + top) / 2, z},
             {0.06f, top - c - 0.5f, 0.14f}, p.rib);
    }
    // Centred on the same point, 1.1 m behind the body's front, as the load that falls in from the
    // lift.
    pair("hopper_rim", w / 2 - 0.08f, {0, top + 0.12f, bodyFront - 1.1f}, {0.16f, 0.24f, 2.3f}, p.truckDark);
}

// The brake-and-take-over of a stop, with its sound; the notice is wired with the HUD.
HandOverStop& handOverStop(Object& vehicle) {
    auto& stop = vehicle.add<HandOverStop>();
    // Made as a source of its own and passed by pointer, because a garbage truck also carries an
    // AudioSource for unloading and a lookup by type could find the wrong one.
    auto& cue = vehicle.add<AudioSource>();
    cue.clip = clips::kHandOver;
    cue.volume = 0.8f;
    stop.sound = &cue;
    return stop;
}

// What a truck holds that the HUD's notices and hints are wired into.
struct TruckParts {
    // These are references to the scene's own objects, so a copy of this struct means the same
    // truck; it serves to wire in the HUD's pieces once they exist.
    Object& vehicle;
    GarbageAttach& attach;
    GarbageTruckControler& gates;
    HandOverStop& stop;
};

TruckParts garbageTruck(Engine& e, GameManager& gm, GarbageTruckHandle& handle, int i, Object* parent,
                        const YardParts& yard, const Palette& p) {
    // The index picks more than the shape: the paint and stone lists and the part names follow it.
    // gm's camera, hook and door lists hold this truck at position i only because the calls come
    // in the order 0, 1.
    Object& v = kit::group(e, indexed("vehicle", i), parent);
    v.setTag("Player");
    const VehicleShape shape = i == 0 ? VehicleShape::garbageTruck() : VehicleShape::bigGarbageTruck();
    equipVehicle(e, v, shape, p.truckDark);

    const float len = shape.length, top = shape.height + shape.clearance;
    const float w = shape.width, c = shape.clearance;
    // Only panels added to this list count as paintwork; trim, glass and lights stay out and keep
    // their palette material.
    RefList<Object>& painted = i == 0 ? gm.car1_body : gm.car2_body;
    const std::string paintName = i == 0 ? "car1_body" : "car2_body";
    // The packer body behind the cab, its top at the chassis' height; the cab lower in front.
    const float cabLength = 2.3f, cabTop = c + 2.15f;
    // The cab takes the front 2.3 m and a 0.1 m gap follows; the packer body fills the rest back
    // to -len / 2.
    const float bodyFront = len / 2 - cabLength - 0.1f;
    Object& body = kit::box(e, indexed(paintName, 0), &v, {0, (c + 0.3f + top) / 2, (bodyFront - len / 2) / 2},
                            {w, top - c - 0.3f, bodyFront + len / 2}, p.truckBody);
    painted.add(&body);
    painted.add(&kit::box(e, indexed(paintName, 1), &v,
                          {0, c + 0.2f + (cabTop - c - 0.2f) / 2, len / 2 - cabLength / 2},
                          {w, cabTop - c - 0.2f, cabLength}, p.truckBody));
    truckDetails(e, v, i, shape, bodyFront, cabLength, cabTop, p);

    // The driving camera rides behind and above, pulled in when a wall stands between.
    Object& pivot = kit::group(e, indexed("vehicleCameraPivot", i), &v, {0, top + 1.2f, 0});
    Object& cam = kit::group(e, indexed("vehicleCamera", i), &v, {0, top + 4.f, -14});
    cam.setLocalEuler({14, 0, 0});
    // The walker's camera has depth 0, this one 1 and the hook camera 2, in the order in which
    // they take over the view.
    cam.add<Camera>().depth = 1;
    cam.add<SC_CameraCollision>().referenceTransform = &pivot;
    cam.setActive(false);
    gm.vehicleCamera.add(&cam);
    checkpoint(e, indexed("checkpoint", i), v, shape.width / 2, p);

    // The lift arms: pivoted on the body's front top edge, reaching down past the cab's sides to
    // forks in front of it. A pickup swings them up and over the cab until the box hangs upside
    // down over the hopper, holds while it empties, and brings it back down.
    const glm::vec3 pivotAt{0, top + 0.15f, bodyFront};
    // Taking pivotAt off turns a point of the vehicle into one of the arm. The 0.7 m is half a
    // box's height, so the fork meets a street box at its middle.
    const glm::vec3 fork = glm::vec3(0, 0.7f, len / 2 + 1.4f) - pivotAt;  // where a box stands when caught
    Object& arm = kit::group(e, indexed("garbageAnim", i), &v, pivotAt);
    auto& armAnim = arm.add<Animator>();
    // The lift state plays once and falls back to idle by itself; its first and last keys match
    // the idle pose, so neither change shows a jump.
    armAnim.addState({"Base Layer.idle", 0, false, ""});
    armAnim.addState(
        {"Base Layer.garbageTruck", static_cast<float>(GarbageTruckHandle::kCycleSeconds), false, "Base Layer.idle"});
    // Starts switched off, so the arms stay at rest until something enables the Animator. The pour
    // and the inner lid hinge follow this Animator too and are timed by its states.
    armAnim.setEnabled(false);
    auto& armPose = arm.add<AnimatorPose>();
    // Degrees about the pivot. With top = 3 the fork hangs 2.45 m below and 3.8 m ahead, 33
    // degrees down, so 140 degrees of lift bring it to 107: just past upright, about 1.3 m behind
    // the pivot and over the hopper.
    constexpr float kOverHopper = -140;
    armPose.poses["Base Layer.idle"] = {{0, pivotAt, {0, 0, 0}}};
    // A first tilt of 8 degrees takes the box off the ground, then the arms rise until 2.5 s, hold
    // for 2 s and are down at 6.8 s. The lid, the pour and the camera are timed to these figures,
    // so a change here has to be carried over to them.
    armPose.poses["Base Layer.garbageTruck"] = {{0, pivotAt, {0, 0, 0}},
                                                {0.4f, pivotAt, {-8, 0, 0}},
                                                {2.5f, pivotAt, {kOverHopper, 0, 0}},
                                                {4.5f, pivotAt, {kOverHopper, 0, 0}},
                                                {6.8f, pivotAt, {0, 0, 0}}};
    const float armLength = glm::length(fork);
    // y is negated because a positive pitch tilts the front down, and the fork lies below the
    // pivot.
    const float armPitch = glm::degrees(std::atan2(-fork.y, fork.z));
    for (int side = 0; side < 2; ++side) {
        const float x = side ? w / 2 + 0.14f : -(w / 2 + 0.14f);
        // Centred halfway to the fork and as long as the whole vector, so after the pitch below
        // the beam ends at the pivot and at the fork.
        Object& beam = kit::box(e, indexed("lift_arm", i * 2 + side), &arm, glm::vec3(x, 0, 0) + fork * 0.5f,
                                {0.2f, 0.32f, armLength}, p.liftArm);
        beam.setLocalEuler({armPitch, 0, 0});
    }
    kit::mesh(e, indexed("lift_pivot", i), &arm, Shape::Cylinder, {0, 0, 0}, {0.45f, w + 0.5f, 0.45f}, p.liftArm)
        .setLocalEuler({0, 0, 90});
    Object& hook = kit::box(e, indexed("vehicleHook", i), &arm, fork, {w + 0.46f, 0.22f, 0.3f}, p.liftArm);
    // A child of the hook, so it turns over with the arms; it is built hidden, as the hook starts
    // empty.
    Object& hanging = kit::box(e, indexed("vehicleTrash", i), &hook, {0, 0, 0}, kTrashBoxSize, p.trashBin);
    kit::box(e, indexed("vehicleTrash_lid", i), &hanging, {0, kTrashBoxSize.y / 2 + 0.05f, 0},
             {kTrashBoxSize.x + 0.08f, 0.1f, kTrashBoxSize.z + 0.08f}, p.trashLid);
    hanging.setActive(false);
    gm.vehicleHook.add(&hook);
    gm.vehicleTrash.add(&hanging);
    // What pours out of the upturned box: it waits inside the body, falls from the box's mouth
    // into the hopper while the arms hold at the top, and sinks back out of sight.
    const float hopperZ = bodyFront - 1.1f;
    const glm::vec3 inside{0, top - 1.0f, hopperZ};
    // A child of the vehicle and not of the arm, so its keys are in the truck's space and it can
    // fall while the arms hold still.
    Object& pour = kit::box(e, indexed("lift_pour", i), &v, inside, {1.4f, 0.8f, 1.2f}, p.garbage);
    auto& pourPose = pour.add<AnimatorPose>();
    pourPose.follow = &armAnim;
    pourPose.poses["Base Layer.idle"] = {{0, inside, {0, 0, 0}}};
    // Between 2.48 and 2.5 s the load jumps from the body to the box's mouth, too fast to be seen
    // as a move. It reaches the hopper's rim at 3.6 s and is inside at 4.4 s, just before the arms
    // leave at 4.5 s.
    pourPose.poses["Base Layer.garbageTruck"] = {{2.48f, inside, {0, 0, 0}},
                                                 {2.5f, {0, top + 3.2f, hopperZ + 0.3f}, {0, 0, 0}},
                                                 {3.6f, {0, top + 0.2f, hopperZ}, {25, 0, 10}},
                                                 {4.4f, inside, {40, 0, 10}}};

    // The hook camera stands off the truck's right front; it takes over from the driving camera
    // without a cut and hands back to it as the arms come down.
    const glm::vec3 animAt{w / 2 + 10.5f, top + 3.2f, len / 2 + 3.5f};
    const glm::vec3 lookAt{0, top + 1.4f, bodyFront};
    Object& animCam = kit::group(e, indexed("vehicleAnimCamera", i), &v, animAt);
    // The view direction is the look point minus the camera's place, both in the vehicle's space,
    // so the shot keeps its angle as the truck turns.
    animCam.setLocalRotation(lookRotation(lookAt - animAt));
    animCam.add<Camera>().depth = 2;
    auto& blend = animCam.add<CameraBlend>();
    blend.partner = &cam;
    blend.blendSeconds = 1.2f;
    // With a blend of 1.2 s the hand-back ends 0.2 s before the cycle does, at 6.8 s, just as the
    // arms come to rest.
    blend.returnAt = static_cast<float>(GarbageTruckHandle::kCycleSeconds) - 1.4f;
    animCam.setActive(false);
    gm.vehicleAnimCamera.add(&animCam);

    // Back door, hinged at the top, swings up to let the load out.
    Object& door = kit::group(e, indexed("vehicleBackDoor", i), &v, {0, top, -len / 2});
    // Painted like the body, with a dark frame round it.
    kit::box(e, indexed("back_door_frame", i), &door, {0, -(top - c - 0.3f) / 2, -0.08f},
             {w - 0.02f, top - c - 0.26f, 0.16f}, p.tailgate);
    // The hinge is at the top, so the parts of the door hang at negative y. This panel stands 3 cm
    // out from the frame and is smaller, which leaves a dark border. Being in the painted list, it
    // goes with the body's colour.
    painted.add(&kit::box(e, indexed(paintName, 2), &door, {0, -(top - c - 0.3f) / 2, -0.14f},
                          {w - 0.4f, top - c - 0.7f, 0.1f}, p.truckBody));
    for (int r = 0; r < 2; ++r)
        kit::box(e, indexed("tail_light", i * 2 + r), &door,
                 {r ? w / 2 - 0.3f : -(w / 2 - 0.3f), -(top - c - 0.6f), -0.25f}, {0.3f, 0.22f, 0.05f}, p.tailLight);
    // Unlike the gates the door gets a closing parameter, so it can shut again; the tail lights
    // are its children and swing along.
    auto& doorAnim = posed(door, "isDoorOpen", "isDoorClose", {0, 0, 0}, {-100, 0, 0}, 1.f);
    (void)doorAnim;
    gm.vehicleBackDoor.add(&door);
    Object& waste = kit::box(e, indexed("vehicleStoneWaste", i), &v, {0, shape.clearance + 0.8f, -len / 2 + 0.6f},
                             {shape.width - 0.4f, 1.2f, 1.0f}, p.garbage);
    gm.vehicleStoneWaste.add(&waste);

    // The hopper's lid, hinged at its front edge, lifts toward the back.
    Object& dumper = kit::group(e, indexed("truckGarbage_dumper", i), &v, {0, top, bodyFront - 0.05f});
    // It also lifts by itself while the arms hold a box over it, so the pour goes in.
    Object& hinge = kit::group(e, indexed("dumper_hinge", i), &dumper);
    kit::box(e, indexed("dumper_lid", i), &hinge, {0, 0.05f, -1.05f}, {w - 0.2f, 0.1f, 2.1f}, p.truckDark);
    auto& hingePose = hinge.add<AnimatorPose>();
    hingePose.follow = &armAnim;
    hingePose.poses["Base Layer.idle"] = {{0, {0, 0, 0}, {0, 0, 0}}};
    // Open at 2.4 s, before the arms arrive at 2.5 s, and closing from 4.5 s, when they leave. The
    // positive turn raises the lid's back edge, since the lid reaches backward from the hinge.
    hingePose.poses["Base Layer.garbageTruck"] = {{1.8f, {0, 0, 0}, {0, 0, 0}},
                                                  {2.4f, {0, 0, 0}, {75, 0, 0}},
                                                  {4.5f, {0, 0, 0}, {75, 0, 0}},
                                                  {5.1f, {0, 0, 0}, {0, 0, 0}}};
    auto& lid = dumper.add<Animator>();
    lid.addState({"Base Layer.closed", 0, false, ""});
    lid.addState({"Base Layer.open", 0.6f, false, ""});
    lid.addTransition({"", "Base Layer.open", "is_dumper_open", true});
    lid.addTransition({"Base Layer.open", "Base Layer.closed", "is_dumper_close", true});
    auto& lidPose = dumper.add<AnimatorPose>();
    lidPose.poses["Base Layer.closed"] = {{0, dumper.localPosition(), {0, 0, 0}}};
    lidPose.poses["Base Layer.open"] = {{0, dumper.localPosition(), {0, 0, 0}},
                                        {0.6f, dumper.localPosition(), {75, 0, 0}}};
    handle.truckGarbage_dumper.add(&dumper);
    Object& falling =
        kit::box(e, indexed("truckGarbage", i), &v, {0, top + 0.6f, hopperZ}, {1.0f, 1.2f, 1.0f}, p.garbage);
    falling.setActive(false);
    handle.truckGarbage.add(&falling);
    Object& beacon = kit::mesh(e, indexed("backAttachment", i), &v, Shape::Cylinder,
                               {0, cabTop + 0.15f, len / 2 - 1.2f}, {0.5f, 0.5f, 0.5f}, p.beacon);
    beacon.setActive(false);
    handle.backAttachment.add(&beacon);

    RefList<Object>& stones = i == 0 ? gm.truck1_stone : gm.truck2_stone;
    for (int s = 0; s < 4; ++s) {
        // Stone s lies 1.2 m further back and 0.1 m higher than the one before; the four start
        // hidden, so they can be shown one by one as the load grows.
        Object& stone = kit::box(e, indexed(i == 0 ? "truck1_stone" : "truck2_stone", s), &v,
                                 {0, top + 0.05f + 0.1f * static_cast<float>(s), -1.5f - 1.2f * static_cast<float>(s)},
                                 {shape.width - 0.5f, 0.2f, 1.1f}, p.garbage);
        stone.setActive(false);
        stones.add(&stone);
    }

    // The sensors: the front one looks straight ahead at box height, the back one down at the
    // ground behind, where the drop points lie.
    Object& front = kit::group(e, indexed("GarbageAttach", i), &v, {0, 1.0f, len / 2 + 0.15f});
    auto& attach = front.add<GarbageAttach>();
    attach.garbageAnim = &arm;
    Object& back = kit::group(e, indexed("GarbageThrow", i), &v, {0, shape.clearance + 0.8f, -len / 2 - 0.15f});
    // A yaw of 180 degrees faces backward and the pitch of 20 looks down: from 1.5 m up the line
    // meets the ground about 4.1 m behind.
    back.setLocalEuler({20, 180, 0});
    auto& thrower = back.add<GarbageThrow>();
    thrower.Vehicle = &v;
    thrower.VehicleDoor = &door;
    // Both trucks share the yard's one unloading pose and its dust, so buildYard has to run before
    // the trucks are made.
    thrower.garbageSpawn = yard.unloadingPose;
    thrower.Particles = yard.particles;
    auto& unloadSound = v.add<AudioSource>();
    unloadSound.clip = clips::kGarbageFall;
    thrower.Sound = &unloadSound;

    HandOverStop& stop = handOverStop(v);

    auto& gates = v.add<GarbageTruckControler>();
    // The order west, north, south, east must match the tags door_open to door_open4 on the gate
    // volumes.
    gates.door_open = yard.gates[0];
    gates.door_open2 = yard.gates[1];
    gates.door_open3 = yard.gates[2];
    gates.door_open4 = yard.gates[3];
    return {v, attach, gates, stop};
}

struct CargoParts {
    TruckController& controller;
    HandOverStop& stop;
};

// Simpler than garbageTruck: a single truck with no lift, back door or sensors, made once and left
// hidden. Its controller and its stop are returned because buildGamePlay still has to link them to
// the HUD.
CargoParts cargoTruck(Engine& e, GameManager& gm, const Palette& p) {
    Object& cargo = kit::group(e, "cargoTruck");
    const VehicleShape shape = VehicleShape::cargoTruck();
    equipVehicle(e, cargo, shape, p.truckDark);
    const float top = shape.height + shape.clearance;
    kit::box(e, "cargo_cab", &cargo, {0, shape.clearance + 1.1f, shape.length / 2 - 1.1f}, {shape.width, 2.2f, 2.2f},
             p.cargo);
    kit::box(e, "cargo_bed", &cargo, {0, shape.clearance + 0.5f, -1.0f}, {shape.width, 1.0f, shape.length - 2.2f},
             p.cargo);
    Object& pivot = kit::group(e, "cargoTruckCameraPivot", &cargo, {0, top + 1.2f, 0});
    Object& cam = kit::group(e, "cargoTruckCamera", &cargo, {0, top + 4.f, -13});
    cam.setLocalEuler({14, 0, 0});
    cam.add<Camera>().depth = 1;
    cam.add<SC_CameraCollision>().referenceTransform = &pivot;
    cam.setActive(false);
    gm.cargoTruck = &cargo;
    gm.cargoTruckCamera = &cam;
    checkpoint(e, "cargo_checkpoint", cargo, shape.width / 2, p);
    for (int i = 0; i < 5; ++i) {
        // Five boxes, one per stop, visible on the bed from the start while their twins by the
        // road are hidden. A middle at clearance + 1.5 with half a metre below it sets them on the
        // bed's top at clearance + 1.
        Object& onTruck =
            kit::box(e, indexed("garbageTrashOnTruck", i), &cargo,
                     {0, shape.clearance + 1.5f, -3.2f + 1.2f * static_cast<float>(i)}, {0.9f, 1.0f, 0.9f}, p.trashBin);
        gm.garbageTrashOnTruck.add(&onTruck);
    }
    auto& controller = cargo.add<TruckController>();
    HandOverStop& stop = handOverStop(cargo);
    cargo.setActive(false);
    return {controller, stop};
}

// ---- The walking player -------------------------------------------------------------------------

void buildPlayer(Engine& e, GameManager& gm, const Palette& p) {
    Object& walker = kit::group(e, "player");
    // The garbage trucks carry the same tag, so a volume that asks for Player reacts to walker and
    // truck alike.
    walker.setTag("Player");
    kit::mesh(e, "player_body", &walker, Shape::Capsule, {0, 0.9f, 0}, {0.7f, 1.8f, 0.7f}, p.skin);
    kit::mesh(e, "player_head", &walker, Shape::Sphere, {0, 1.95f, 0}, {0.45f, 0.45f, 0.45f}, p.skin);
    walker.add<CharacterBody>();
    auto& anim = walker.add<Animator>();
    anim.addState({"Base Layer.idle", 1, true, ""});
    auto& walk = walker.add<TPSMovement>();
    walk.anim = &anim;
    walk.speed = 4.5f;
    // The camera hangs behind this pivot at head height, so turning the pivot swings the view
    // round the walker without moving the body.
    Object& pivot = kit::group(e, "playerCameraParent", &walker, {0, 1.7f, 0});
    walk.playerCameraParent = &pivot;
    Object& cam = kit::group(e, "player_camera", &pivot, {0, 0.8f, -4.5f});
    cam.setLocalEuler({8, 0, 0});
    cam.add<Camera>().depth = 0;
    cam.add<SC_CameraCollision>().referenceTransform = &pivot;
    walker.add<player>();
    gm.player = &walker;
    gm.player_camera = &cam;

    auto& gifts = walker.add<TriggerGift>();
    for (int i = 0; i < 5; ++i) {
        // Same order as Palette::gifts and as the models in the gift boxes, so an index means the
        // same gift in all three. They share one spot beside the walker, so only one should be
        // shown at a time.
        Object& c = kit::mesh(e, indexed("giftModels", i), &walker, Shape::Sphere, {0.9f, 1.2f, -0.4f},
                              {0.5f, 0.5f, 0.5f}, p.gifts[i]);
        c.setActive(false);
        gifts.giftModels.add(&c);
    }
    Object& coins = kit::mesh(e, "Coins", &walker, Shape::Cylinder, {0, 2.6f, 0}, {0.6f, 0.1f, 0.6f}, p.coin);
    coins.setActive(false);
    gifts.Coins = &coins;
    // Two sources on one object, handed over by pointer, so the gift and the coins keep a clip
    // each and neither cuts the other short.
    auto& item = walker.add<AudioSource>();
    item.clip = clips::kGift;
    gifts.Item_sound = &item;
    auto& coinSound = walker.add<AudioSource>();
    coinSound.clip = clips::kCheckpoint;
    gifts.Coins_sound = &coinSound;
}

void buildGifts(Engine& e, const Palette& p) {
    Object& all = kit::group(e, "gifts");
    // On pavements off the walking paths to the trucks.
    const glm::vec2 spots[] = {{-15, -88}, {88, -15}, {-88, 15}, {15, 88}, {128, 12}};
    // Goes with spots by position, and is in another order than the models: the box at spots[1]
    // gives Coins, whose model is number 2.
    const TakeGift::Data kinds[] = {TakeGift::Data::RedDragon, TakeGift::Data::Coins, TakeGift::Data::Dog,
                                    TakeGift::Data::BlackDragon, TakeGift::Data::Man};
    for (int i = 0; i < 5; ++i) {
        Object& box = volume(e, indexed("gift", i), &all, at(spots[i], 0.8f), {1.4f, 1.6f, 1.4f}, "Gift");
        kit::box(e, indexed("gift_box", i), &box, {0, -0.3f, 0}, {1, 1, 1}, p.gift);
        auto& gift = box.add<TakeGift>();
        gift.Give = kinds[i];
        for (int m = 0; m < 5; ++m) {
            Object& d = kit::mesh(e, indexed("giftModels", m), &box, Shape::Sphere, {0, 0.6f, 0}, {0.5f, 0.5f, 0.5f},
                                  p.gifts[m]);
            gift.giftModels.add(&d);
        }
        Object& sparkle = kit::group(e, "Particles", &box);
        auto& fx = sparkle.add<ParticleEffect>();
        fx.loop = true;
        gift.Particles = &sparkle;
    }
}

// ---- On-screen controls -----------------------------------------------------------------------

// The truck's settings at the wheel: its assists, each button showing whether it is on, and the
// horn while held.
Object& buildSystemSetting(Engine& e, Object& c) {
    // Over the dashboard, between the steering and the pedals.
    Object& bar = kit::uiNode(e, "SystemSetting", &c, {{0.5f, 1}, {600, 64}, {0, -108}, {0.5f, 1}});
    auto& sys = bar.add<SystemSetting>();
    // Pointers to members let one loop build the three buttons: op is the method a press calls, on
    // and off are the fields that receive its two faces.
    struct Toggle {
        const char* name;
        const char* caption;
        void (SystemSetting::*op)();
        Ref<Object> SystemSetting::*on;
        Ref<Object> SystemSetting::*off;
    };
    const Toggle toggles[] = {
        {"abs_btn", "ABS", &SystemSetting::SetABS, &SystemSetting::abs_on, &SystemSetting::abs_off},
        {"tcs_btn", "TCS", &SystemSetting::SetTCS, &SystemSetting::tcs_on, &SystemSetting::tcs_off},
        {"esp_btn", "ESP", &SystemSetting::SetESP, &SystemSetting::esp_on, &SystemSetting::esp_off}};
    const Color off = Color::rgb(0x455a64), on = Color::rgb(0x2e7d32);
    for (int i = 0; i < 3; ++i) {
        const Toggle& t = toggles[i];
        const kit::Place place{{0, 0.5f}, {130, 60}, {static_cast<float>(i) * 140.f, 0}, {0, 0.5f}};
        // The button itself is transparent; what is seen are the two panels put on it. op is
        // copied into the handler, since the toggles array is gone by the time a press comes.
        Object& b = kit::button(
            e, t.name, &bar, place, "", [&sys, op = t.op] { (sys.*op)(); }, Color{0, 0, 0, 0});
        // Assigned first because the label on the next line takes the stored panel as its parent.
        sys.*t.on = &kit::panel(e, std::string(t.name) + "_on", &b, {{0.5f, 0.5f}, place.size}, on);
        kit::label(e, std::string(t.name) + "_on_text", (sys.*t.on).get(), {{0.5f, 0.5f}, place.size},
                   std::string(t.caption) + " ON", 24);
        sys.*t.off = &kit::panel(e, std::string(t.name) + "_off", &b, {{0.5f, 0.5f}, place.size}, off);
        kit::label(e, std::string(t.name) + "_off_text", (sys.*t.off).get(), {{0.5f, 0.5f}, place.size},
                   std::string(t.caption) + " OFF", 24, Color{1, 1, 1, 0.6f});
    }
    // No click handler: the horn has to last as long as the press, so HoldButton reports it as
    // held under kHornButton.
    Object& horn = kit::button(e, "horn_btn", &bar, {{1, 0.5f}, {160, 60}, {0, 0}, {1, 0.5f}}, "HORN", nullptr,
                               Color::rgb(0xef6c00));
    horn.add<HoldButton>("", 0.f, SystemSetting::kHornButton);
    return bar;
}

void buildTouchControls(Engine& e, Object& c, GameManager& gm) {
    const Color pad = Color::rgb(0x37474f, 0.8f);
    // Makes one press-and-hold control: while held it puts value on the named axis. Its position
    // in the list is fixed by the order of the calls.
    auto hold = [&](const std::string& name, const kit::Place& place, const char* caption, const char* axis,
                    float value, RefList<Object>& list) {
        Object& b = kit::button(e, name, &c, place, caption, nullptr, pad);
        b.add<HoldButton>(axis, value);
        list.add(&b);
    };
    // On foot, above the pause button and clear of the tutorial bar: walk, back, strafe right
    // and left, and a drag area over the right half of the screen that turns and tilts the view.
    struct Walk {
        const char* caption;
        // The axis names do not say the direction: Back reports on Horizontal and the side steps
        // on Fire1 and Fire2, each with the value 1.
        const char* axis;
        glm::vec2 at;
    };
    // Left and Right stand a little apart from the middle column, so Back's key badge (at its
    // top-right corner) does not lie on Right's corner.
    const Walk walking[] = {{"Walk", "Vertical", {116, -300}},
                            {"Back", "Horizontal", {116, -108}},
                            {"Right", "Fire1", {222, -204}},
                            {"Left", "Fire2", {10, -204}}};
    for (int i = 0; i < 4; ++i)
        hold(indexed("personButton", i), {{0, 1}, {96, 96}, walking[i].at, {0, 1}}, walking[i].caption, walking[i].axis,
             1, gm.personButton);
    Object& look = kit::button(e, "personButton[4]", &c, {{1, 0.5f}, {560, 720}, {0, 0}, {1, 0.5f}}, "", nullptr,
                               Color{1, 1, 1, 0.02f});
    look.add<DragArea>(0.15f);
    gm.personButton.add(&look);

    // At the wheel: pedals, steering buttons, the recovery buttons, the truck's own settings and
    // the steering wheel (last).
    hold("vehicleButton[0]", {{1, 1}, {110, 110}, {-24, -24}, {1, 1}}, "Gas", "Vertical", 1, gm.vehicleButton);
    // Gas and brake share the Vertical axis with opposite signs, as the two steering buttons share
    // Horizontal.
    hold("vehicleButton[1]", {{1, 1}, {110, 110}, {-144, -24}, {1, 1}}, "Brake", "Vertical", -1, gm.vehicleButton);
    hold("vehicleButton[2]", {{0, 1}, {110, 110}, {24, -96}, {0, 1}}, "Left", "Horizontal", -1, gm.vehicleButton);
    hold("vehicleButton[3]", {{0, 1}, {110, 110}, {144, -96}, {0, 1}}, "Right", "Horizontal", 1, gm.vehicleButton);
    struct Recovery {
        const char* caption;
        void (GameManager::*op)();
    };
    const Recovery recovery[] = {{"Reset", &GameManager::ResetPosition},
                                 {"Upright", &GameManager::ReloadVehicle},
                                 {"Repair", &GameManager::RepairCar},
                                 {"Lift", &GameManager::resetPlayer}};
    // Fills positions 4 to 7 of the list, in two columns and two rows: i = 3 gives x = 164 and y =
    // 262.
    for (int i = 0; i < 4; ++i)
        gm.vehicleButton.add(&kit::button(
            e, indexed("vehicleButton", 4 + i), &c,
            {{0, 0}, {140, 50}, {16.f + 148.f * static_cast<float>(i % 2), 204.f + 58.f * static_cast<float>(i / 2)}, {0, 0}},
            recovery[i].caption,
            [&gm, op = recovery[i].op] { (gm.*op)(); }, Color::rgb(0x455a64)));
    // Takes position 8 in the list, and the steering wheel added next takes 9, although its object
    // is named vehicleButton[8]: the order of adding counts, not the name.
    gm.vehicleButton.add(&buildSystemSetting(e, c));
    Object& wheel = kit::button(e, "vehicleButton[8]", &c, {{0, 1}, {220, 220}, {24, -96}, {0, 1}}, "", nullptr,
                                Color{1, 1, 1, 0.85f});
    wheel.get<Image>()->sprite = "steering_wheel";
    wheel.add<SteeringWheelControl>();
    gm.vehicleButton.add(&wheel);
    // Shown when the player takes the wheel.
    for (const auto& b : gm.vehicleButton) setActive(b, false);
}

// ---- The HUD ------------------------------------------------------------------------------------

// The corner map under the banner's corner: the streets from the city's plan, the yard's walls.
void buildMiniMap(Engine& e, Object& canvas, GameManager& gm, const YardParts& yard) {
    // The logic sits on the game manager's object and the drawing on the UI node; buildHud later
    // finds MiniMap there to register the covers.
    auto& mini = gm.object().add<MiniMap>();
    Object& m = kit::uiNode(e, "minimap", &canvas, {{1, 0}, {196, 196}, {-16, 66}, {1, 0}});
    auto& view = m.add<MapView>();
    view.radius = 70;
    const auto& nodes = city::nodes();
    for (const city::Road& r : city::roads())
        view.lines.push_back(
            {nodes[static_cast<std::size_t>(r.a)], nodes[static_cast<std::size_t>(r.b)], city::kRoadWidth});
    const city::Yard& y = city::yard();
    // Listed going round the yard, so that neighbours in the array are the ends of one wall and (i
    // + 1) % 4 closes the ring. The walls are drawn whole, without the gate openings.
    const glm::vec2 corners[] = {y.min, {y.max.x, y.min.y}, y.max, {y.min.x, y.max.y}};
    for (int i = 0; i < 4; ++i) view.lines.push_back({corners[i], corners[(i + 1) % 4], 2});
    m.add<Button>().addListener([&mini] { mini.toggleHeadingUp(); });
    mini.map = &m;
    // Walker, unloading pose and stops must exist by now, so buildPlayer, buildYard and
    // buildLevels run before the HUD.
    mini.walker = gm.player;
    mini.yard = yard.unloadingPose;
    mini.stops = gm.l1_checkPoint;
}

// The HUD's pieces that the trucks are wired to.
struct HudParts {
    Object& fullNotice;
    Object& fillNotice;
    Object& handOverNotice;
    Object& checkpointHint;
    Object& placeTrash;
};

HudParts buildHud(Engine& e, GameManager& gm, playUI& ui, GarbageTruckHandle& handle, const YardParts& yard) {
    Object& c = kit::canvas(e, "Canvas");
    const Color dark{0.05f, 0.07f, 0.1f, 0.72f};
    // The dashboard and the map come first: the loop at the end of this function fetches both
    // components from gm's object.
    addDashboard(e, c, gm.object()).onFoot = gm.player;
    buildMiniMap(e, c, gm, yard);

    Object& coins = kit::panel(e, "coin_panel", &c, {{0, 0}, {220, 56}, {16, 16}, {0, 0}}, dark);
    kit::coinIcon(e, "coin_icon", &coins, {{0, 0.5f}, {40, 40}, {10, 0}, {0, 0.5f}});
    auto* coinText = kit::label(e, "CoinText", &coins, {{0, 0.5f}, {150, 48}, {60, 0}, {0, 0.5f}}, "0", 30,
                                Color::rgb(0xffd54f))
                         .get<Label>();
    coinText->align = Label::Align::Left;
    gm.CoinText = coinText;
    Object& levelPanel = kit::panel(e, "level_panel", &c, {{0, 0}, {220, 48}, {16, 80}, {0, 0}}, dark);
    ui.t_level = kit::label(e, "t_level", &levelPanel, {{0.5f, 0.5f}, {200, 44}}, "", 28).get<Label>();
    kit::button(
        e, "pause_btn", &c, {{0, 1}, {96, 64}, {16, -16}, {0, 1}}, "II", [&ui] { ui.pause(); }, Color::rgb(0x455a64));

    Object& timeBar = kit::panel(e, "time_bar", &c, {{0.5f, 0}, {200, 60}, {0, 16}, {0.5f, 0}}, dark);
    // Until OK starts the countdown the clock shows the whole time the level gives.
    const int mode = keys::SelectMode.get(e.state());
    const std::optional<CareerLevel> level = careerLevel(keys::SelectLevel.get(e.state()));
    // Zero outside the career or when the saved level has no entry; the test comes first so that
    // an empty level is not read.
    const int limit = mode == 2 && level ? static_cast<int>(level->timeLimit) : 0;
    kit::label(e, "t_time", &timeBar, {{0.5f, 0.5f}, {190, 56}}, countdownText(limit), 38);
    timeBar.setActive(false);
    gm.time_bar = &timeBar;

    Object& weightBar = kit::panel(e, "weightBar", &c, {{0, 0}, {220, 56}, {16, 136}, {0, 0}}, dark);
    gm.weightText = &kit::label(e, "weightText", &weightBar, {{0.5f, 0.5f}, {210, 50}}, "0/0", 30);
    weightBar.setActive(false);
    gm.weightBar = &weightBar;

    Object& adload = kit::panel(e, "Adload", &c, {{0.5f, 0.3f}, {460, 64}}, dark);
    adload.add<Label>("Ad is loading in .... 3").fontSize = 30;
    adload.setActive(false);
    gm.Adload = &adload;

    // Under the countdown, clear of the truck in the middle of the view.
    Object& tutorial = kit::panel(e, "tautorial_bar", &c, {{0.5f, 0}, {760, 52}, {0, 86}, {0.5f, 0}}, dark);
    gm.t_tautorail = &kit::label(e, "t_tautorail", &tutorial, {{0.5f, 0.5f}, {740, 50}}, "", 26);
    tutorial.setActive(false);
    gm.tautorial_bar = &tutorial;

    // y is a fraction of the screen's height. Notices at the same height, such as dropText and
    // dropText01 at 0.3, lie over each other, so only one of them should be shown at a time.
    auto notice = [&](const char* name, const char* text, float y, Color color) -> Object& {
        Object& n = kit::label(e, name, &c, {{0.5f, y}, {700, 50}}, text, 34, color);
        n.setActive(false);
        return n;
    };
    gm.slowDownText = &notice("slowDownText", "Slow down!", 0.22f, Color::rgb(0xff5252));
    Object& handOver = notice("handOverText", "Auto stop: the game takes the wheel", 0.45f, Color::rgb(0x80d8ff));
    handle.dropText =
        &notice("dropText", "Target weight loaded: take it to the dumping yard", 0.3f, Color::rgb(0xffd54f));
    handle.dropText01 = &notice("dropText01", "Truck is full: take it to the dumping yard", 0.3f, Color::rgb(0xffd54f));
    Object& fullNotice = notice("t_fulluLoaded", "Truck is fully loaded", 0.38f, Color::rgb(0xff8a65));
    Object& fillNotice = notice("t_fill", "This trash box is already empty", 0.38f, Color::rgb(0xff8a65));

    Object& rewardNot = kit::panel(e, "Reward_Not", &c, {{0.5f, 0.45f}, {520, 80}}, dark);
    kit::label(e, "Reward_Not_text", &rewardNot, {{0.5f, 0.5f}, {500, 70}}, "Video not available", 30);
    rewardNot.setActive(false);
    gm.Reward_Not = &rewardNot;

    // The truck's work buttons and sliders, on the right below the corner map and above the pedals,
    // with room between them for the focus ring and the pedals' key badges.
    auto workButton = [&](const char* name, const char* caption, float y, std::function<void()> fn) -> Object& {
        Object& b = kit::button(e, name, &c, {{1, 0.5f}, {200, 56}, {-24, y}, {1, 0.5f}}, caption, std::move(fn));
        b.setActive(false);
        return b;
    };
    // The hook's manual cycle starts with the box at rest: its slider comes up with the text that
    // asks for it, while the cycle's own 7 s run on.
    gm.DumberAttactButton = &workButton("DumberAttactButton", "Attach", -32, [&handle, &gm] {
        // The lift is started first, then the slider is set to 0 silently, so that its callback
        // SliderFunctionHook does not run, and only then shown.
        handle.AttachDumper();
        gm.hookSlider.with([](Object& hook) {
            hook.get<Slider>()->setValueSilently(0);
            hook.setActive(true);
        });
    });
    gm.DumberDoorOpenButton = &workButton("DumberDoorOpenButton", "Open", 36, [&handle] {
        // The lid is told to move at once; what follows is a separate routine that handle starts,
        // so it belongs to handle and not to the button. Close works the same way.
        handle.DumperDoorOpen();
        handle.start(handle.ShowDoorCloseBtn());
    });
    gm.DumberDoorCloseButton = &workButton("DumberDoorCloseButton", "Close", 104, [&handle] {
        handle.DumperDoorClose();
        handle.start(handle.ShowHookSlider());
    });
    gm.DumberDeAttactButton = &workButton("DumberDeAttactButton", "De-Attach", 172, [&handle] { handle.DeAttach(); });
    // This slider runs from 0 to 100 and its buttons step by 25; the drop slider below runs from 0
    // to 1 with steps of 0.25. Either takes four steps from end to end.
    Object& hookSlider = kit::slider(e, "hookSlider", &c, {{1, 0.5f}, {48, 280}, {-250, 70}, {1, 0.5f}}, 0, 100,
                                     [&gm](float) { gm.SliderFunctionHook(); });
    // Its steps ride on it, shown with it; the one that leads on has the focus.
    const kit::SliderStep down{{{1, 0}, {46, 46}, {-92, -10}, {1, 1}}, "\xE2\x86\x93"};
    const kit::SliderStep up{{{1, 0}, {46, 46}, {-26, -10}, {1, 1}}, "\xE2\x86\x91"};
    kit::sliderSteps(e, hookSlider, "hookSlider", &hookSlider, down, up, 25, Color::rgb(0x2f8f4e), true);
    hookSlider.setActive(false);
    gm.hookSlider = &hookSlider;
    Object& dropSlider = kit::slider(e, "slider", &c, {{1, 0.5f}, {48, 280}, {-330, 70}, {1, 0.5f}}, 0, 1,
                                     [&gm](float) { gm.SliderFunctionTruck(); });
    kit::sliderSteps(e, dropSlider, "slider", &dropSlider, down, up, 0.25f, Color::rgb(0x2f8f4e), true);
    dropSlider.setActive(false);
    gm.slider = &dropSlider;
    // Belongs to level 1: it is returned as placeTrash and becomes the cargo truck controller's
    // triggerButton.
    Object& press = kit::button(e, "pressBtn", &c, {{1, 1}, {220, 72}, {-24, -162}, {1, 1}}, "Place trash",
                                [&gm] { gm.pressButtonForStop(); });
    press.setActive(false);
    gm.pressBtn = &press;
    Object& hint =
        kit::label(e, "triggerButton", &c, {{0.5f, 0.16f}, {600, 44}}, "Checkpoint", 30, Color::rgb(0x42f5c8));
    hint.setActive(false);

    // On-screen controls on foot and at the wheel.
    buildTouchControls(e, c, gm);

    for (int i = 0; i < 3; ++i) {
        auto reward = [&](RefList<Object>& list, const std::string& field) {
            Object& r = kit::image(e, indexed(field, i), &c, {{0.8f, 0.2f + 0.1f * i}, {64, 64}}, Color::rgb(0xffca28));
            r.setActive(false);
            list.add(&r);
        };
        reward(gm.Reward_Items, "Reward_Items");
        reward(gm.Reward_Items_truck, "Reward_Items_truck");
        reward(gm.Reward_Items_truck2, "Reward_Items_truck2");
    }

    // The instruction panel and its OK button, high in the middle where the tutorial bar comes
    // after it, under the clock: the walking controls at the bottom left are live while it types,
    // so it stays above the Right button and its key badge. Its rows keep apart when the mission
    // wraps to three lines.
    Object& instr = kit::panel(e, "instructional_panel", &c, {{0.5f, 0}, {760, 318}, {0, 86}, {0.5f, 0}},
                               Color{0.06f, 0.09f, 0.14f, 0.9f});
    kit::label(e, "instruction_title", &instr, {{0.5f, 0}, {700, 48}, {0, 8}, {0.5f, 0}}, "Mission", 36,
               Color::rgb(0xffd54f));
    kit::label(e, "instruction_text", &instr, {{0.5f, 0}, {700, 120}, {0, 58}, {0.5f, 0}}, "", 30);
    Object& typed =
        kit::label(e, "Instruction", &instr, {{0.5f, 0}, {740, 30}, {0, 180}, {0.5f, 0}}, "", 22, Color::rgb(0x90caf9));
    auto& typing = typed.add<Instruction>();
    // level is tested before it is read. Outside the career, or for a level without a cargo truck,
    // the trash text is used.
    typing.textEntered = mode == 2 && level && level->cargoTruck
                             ? "Walk to the cargo truck, place a box at every stop"
                             : "Walk to the truck, collect trash, unload at the yard";
    typing.charPrintDelay = 0.04f;
    Object& ok =
        kit::button(e, "ok_btn", &instr, {{0.5f, 1}, {200, 64}, {0, -16}, {0.5f, 1}}, "OK", [&ui] { ui.press_ok(); });
    ok.setActive(false);
    gm.ok_btn = &ok;
    ui.instructional_panel = &instr;
    kit::keys(instr, {"ok_btn"});

    // The pause menu and the loading cover above everything.
    Object& pause = kit::panel(e, "pause_panel", &c, {{0.5f, 0.5f}, {520, 420}}, Color{0.06f, 0.09f, 0.14f, 0.92f});
    kit::label(e, "pause_title", &pause, {{0.5f, 0}, {480, 70}, {0, 20}, {0.5f, 0}}, "Paused", 40);
    kit::button(e, "resume_btn", &pause, {{0.5f, 0.4f}, {300, 70}}, "Resume", [&ui] { ui.resume(); });
    kit::button(e, "retry_btn", &pause, {{0.5f, 0.6f}, {300, 70}}, "Retry", [&ui] { ui.retry(); });
    kit::button(e, "menu_btn", &pause, {{0.5f, 0.8f}, {300, 70}}, "Home", [&ui] { ui.menu(); });
    kit::showsRectangle(pause);
    pause.setActive(false);
    ui.pause_panel = &pause;
    // The last argument names the button for Escape: it resumes here, as it pauses in the HUD's
    // own list below.
    kit::keys(pause, {"resume_btn"}, "resume_btn");

    Object& loading = kit::loadingCover(e, "loading", &c);
    ui.loading = &loading;
    // In play the arrows drive: Enter does the truck's work at hand, Escape pauses, Tab reaches
    // every other control.
    kit::keys(c, {"pressBtn", "DumberAttactButton", "DumberDoorOpenButton", "DumberDoorCloseButton",
                  "DumberDeAttactButton", "hookSlider_down_btn", "hookSlider_up_btn", "slider_down_btn",
                  "slider_up_btn"},
              "pause_btn", false)
        .shouldersStep = gm.personButton.at(0);

    // Nothing of the driver's view shows through the panels that cover the screen.
    for (Object* cover : {&instr, &pause, &loading}) {
        // The dashboard and the map keep separate lists of covers, so a new panel that hides the
        // view has to be in the array above to reach both.
        gm.object().get<Dashboard>()->covers.add(cover);
        gm.object().get<MiniMap>()->covers.add(cover);
    }
    // The order must match the fields of HudParts; they are all Object references, so a swap would
    // still compile.
    return {fullNotice, fillNotice, handOver, hint, press};
}

}  // namespace

void buildGamePlay(Engine& e) {
    addSoundServices(e);
    PhysicsWorld::install(e);
    const Palette palette;
    Object& root = kit::group(e, "GameManager");
    auto& gm = root.add<GameManager>();
    auto& ui = root.add<playUI>();
    auto& handle = root.add<GarbageTruckHandle>();

    buildCity(e, gm, palette);
    const YardParts yard = buildYard(e, gm, palette);
    Object& store = kit::group(e, "garbageStore");
    gm.garbageStore = &store;
    Object& boxes = kit::group(e, "allTrashBox", &store);
    // One set of boxes serves levels 2 to 30; it stands under garbageStore and not under a level's
    // group.
    trashBoxes(e, boxes, "trash_box", city::careerTrash(), palette);
    gm.allTrashBox = &boxes;
    buildLevels(e, gm, palette);

    // The way to the yard: guides along the road from the city centre and an arrow over the truck.
    for (int i = 0; i < 3; ++i) {
        // At x = 110, 128 and 146, between the junction at 100 and the west gate at 160, turned to
        // point along +x.
        Object& guide = kit::mesh(e, indexed("roomEnterence", i), &store, Shape::Wedge,
                                  {110.f + 18.f * static_cast<float>(i), 0.3f, 0}, {3, 0.4f, 4}, palette.arrow);
        guide.setLocalEuler({0, 90, 0});
        guide.setActive(false);
        handle.roomEnterence.add(&guide);
    }

    Object& trucks = kit::group(e, "trucks");
    // Both trucks wait hidden: the level shows the one chosen in the garage, so only its sensors
    // are ever created.
    std::vector<TruckParts> garbageTrucks;
    for (int i = 0; i < 2; ++i) {
        garbageTrucks.push_back(garbageTruck(e, gm, handle, i, &trucks, yard, palette));
        Object& v = garbageTrucks.back().vehicle;
        v.setActive(false);
        // Position i here must match the cameras, hooks and doors that garbageTruck added for the
        // same i.
        gm.vehicle.add(&v);
    }
    gm.car1_mat = {makeMaterial("paint_yellow", Color::rgb(0xf2a900)),
                   makeMaterial("paint_green", Color::rgb(0x2e9e48)), makeMaterial("paint_blue", Color::rgb(0x1f6fd1)),
                   makeMaterial("paint_red", Color::rgb(0xc62828))};
    gm.car2_mat = {makeMaterial("paint_white", Color::rgb(0xeeeeee)),
                   makeMaterial("paint_orange", Color::rgb(0xef6c00)), makeMaterial("paint_teal", Color::rgb(0x00897b)),
                   makeMaterial("paint_purple", Color::rgb(0x6a1b9a))};
    // The arrow rides over the truck chosen in the garage.
    const int chosen = keys::SelectIem.get(e.state());
    // A saved value other than 1 falls back to the first truck, so an unexpected one still finds a
    // parent. The choice is read once, while the scene is built.
    Object* arrowParent = gm.vehicle.at(chosen == 1 ? 1 : 0).get();
    Object& arrow = kit::mesh(e, "arrow", arrowParent, Shape::Wedge, {0, 6.5f, 0}, {1.2f, 0.4f, 2.4f}, palette.arrow);
    auto& pointer = arrow.add<TargetIndicator>();
    pointer.target = yard.target;
    pointer.rotationSpeed = 6;
    arrow.setActive(false);
    handle.arrow = &arrow;

    // Comes before the next line and the HUD, which read gm.player_camera and gm.player.
    buildPlayer(e, gm, palette);
    root.add<InGameAdInit>().mainCamera = componentOf<Camera>(gm.player_camera);
    buildGifts(e, palette);
    const HudParts hud = buildHud(e, gm, ui, handle, yard);
    const CargoParts cargo = cargoTruck(e, gm, palette);

    // The trucks' notices and hints are the HUD's.
    for (const TruckParts& t : garbageTrucks) {
        t.attach.t_fulluLoaded = &hud.fullNotice;
        t.attach.t_fill = &hud.fillNotice;
        t.gates.triggerButton = &hud.checkpointHint;
        t.stop.notice = &hud.handOverNotice;
    }
    cargo.controller.triggerButton = &hud.placeTrash;
    cargo.stop.notice = &hud.handOverNotice;
    // Last, since the roof fans look up the depots by name in the finished city.
    placeCityLife(e);
}

}  // namespace cs::scenes
