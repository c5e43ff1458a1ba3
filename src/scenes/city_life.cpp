#include "scenes/city_life.h"

#include <array>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/nav_agent.h"
#include "engine/physics/collider.h"
#include "game/actors/animator_pose.h"
#include "game/actors/creatures.h"
#include "game/actors/scenery_motion.h"
#include "game/actors/traffic.h"
#include "game/core/audio_clips.h"
#include "scenes/city_map.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

using kit::indexed;

namespace {

glm::vec3 at(glm::vec2 p, float y = 0) { return {p.x, y, p.y}; }

// The inner grid's blocks: their middles, 100 m apart, each ringed by roads.
constexpr std::array<glm::vec2, 4> kBlocks{{{-50, -50}, {50, -50}, {-50, 50}, {50, 50}}};
constexpr float kHalfBlock = 50;      // block middle to road centre line
constexpr float kTrafficLane = 1.6f;  // right of the centre line: trucks and boxes keep to 4.5
constexpr float kFootway = 12;        // people walk this far from the road's centre line

// A block's four corners at `inset` from its middle, in the order that keeps the block on a
// traveller's right: south edge westward, west edge northward, north edge eastward, east edge
// southward.
std::vector<glm::vec2> ringRound(glm::vec2 block, float inset) {
    return {block + glm::vec2(inset, -inset), block + glm::vec2(-inset, -inset), block + glm::vec2(-inset, inset),
            block + glm::vec2(inset, inset)};
}

// Followers and their waypoints stand at the top of the scene: a follower reads both poses every
// physics step, and a pose with no parents above it costs nothing to work out.
RefList<Object> waypoints(Engine& e, const std::string& name, const std::vector<glm::vec2>& points, float y = 0) {
    RefList<Object> list;
    for (std::size_t i = 0; i < points.size(); ++i)
        list.add(&kit::marker(e, indexed(name, static_cast<int>(i)), nullptr, at(points[i], y)));
    return list;
}

// Places a follower on its path: at waypoint `from`, heading for the next one.
void startOn(Object& o, pathFollower& f, const std::vector<glm::vec2>& points, std::size_t from, float y = 0) {
    o.setPosition(at(points[from % points.size()], y));
    f.currentPoint = static_cast<int32_t>((from + 1) % points.size());
    lookAlong(o, at(points[(from + 1) % points.size()] - points[from % points.size()]));
}

// ---- Traffic ----------------------------------------------------------------------------------

void trafficCar(Engine& e, int i, const RefList<Object>& path, const std::vector<glm::vec2>& points, std::size_t from,
                Color paint) {
    Object& car = kit::group(e, indexed("traffic", i));
    // No body: a car never stands in a truck's way (a truck cutting a corner into the inner lane
    // would ram it and stall); it waits for trucks and walkers in front of it instead.
    car.setTag("Traffic");
    const auto body = makeMaterial("traffic_paint", paint);
    const auto dark = makeMaterial("traffic_tyre", Color::rgb(0x222222));
    kit::box(e, indexed("traffic_body", i), &car, {0, 0.75f, 0}, {1.8f, 0.8f, 4.2f}, body);
    kit::box(e, indexed("traffic_cabin", i), &car, {0, 1.45f, -0.3f}, {1.6f, 0.6f, 2.2f},
             makeMaterial("traffic_glass", Color::rgb(0x90caf9)));
    for (int w = 0; w < 4; ++w) {
        Object& tyre = kit::mesh(e, indexed("traffic_wheel", w), &car, Shape::Cylinder,
                                  {w % 2 ? 0.85f : -0.85f, 0.35f, w / 2 ? -1.35f : 1.35f}, {0.7f, 0.3f, 0.7f}, dark);
        tyre.setLocalEuler({0, 0, 90});
    }
    auto& follow = car.add<pathFollower>();
    follow.path = path;
    follow.reachDistance = 0.6f;
    auto& care = car.add<GiveWay>();
    care.cruiseSpeed = 7;
    follow.speed = care.cruiseSpeed;
    startOn(car, follow, points, from);
}

void placeTraffic(Engine& e) {
    const Color paints[] = {Color::rgb(0xc62828), Color::rgb(0x1565c0), Color::rgb(0xf9a825),
                            Color::rgb(0x2e7d32), Color::rgb(0x6a1b9a), Color::rgb(0xeeeeee)};
    // Round three of the four blocks, two cars each on opposite corners.
    const int rings[] = {3, 0, 1};
    int car = 0;
    for (int r : rings) {
        const std::vector<glm::vec2> points =
            ringRound(kBlocks[static_cast<std::size_t>(r)], kHalfBlock - kTrafficLane);
        const RefList<Object> path = waypoints(e, indexed("traffic_path", r), points);
        for (std::size_t k = 0; k < 2; ++k, ++car) trafficCar(e, car, path, points, k * 2, paints[car % 6]);
    }
}

// ---- People -----------------------------------------------------------------------------------

Object& person(Engine& e, const std::string& name, Color coat) {
    Object& p = kit::group(e, name);
    p.setTag("Pedestrian");
    Object& figure = kit::group(e, name + "_figure", &p);
    kit::mesh(e, name + "_body", &figure, Shape::Capsule, {0, 0.85f, 0}, {0.6f, 1.5f, 0.5f},
               makeMaterial("coat", coat));
    kit::mesh(e, name + "_head", &figure, Shape::Sphere, {0, 1.8f, 0}, {0.38f, 0.38f, 0.38f},
               makeMaterial("face", Color::rgb(0xf0c8a0)));
    // A step's bob and sway.
    auto& gait = figure.add<SimpleAnimation>();
    gait.addClip({"walk", 0.6f, true, {{0, {}, {0, 0, -3}}, {0.3f, {0, 0.06f, 0}, {0, 0, 3}}, {0.6f, {}, {0, 0, -3}}}});
    gait.playOnCreate = true;
    return p;
}

void placePeople(Engine& e) {
    const Color coats[] = {Color::rgb(0x8e24aa), Color::rgb(0x00897b), Color::rgb(0xef6c00), Color::rgb(0x3949ab),
                           Color::rgb(0x6d4c41), Color::rgb(0xd81b60), Color::rgb(0x43a047), Color::rgb(0x546e7a)};
    int n = 0;
    auto walker = [&](const RefList<Object>& path, const std::vector<glm::vec2>& points, std::size_t from, bool back) {
        Object& p = person(e, indexed("pedestrian", n), coats[n % 8]);
        auto& follow = p.add<pathFollower>();
        follow.path = path;
        follow.speed = back ? 1.2f : 1.4f;
        follow.reachDistance = 0.3f;
        startOn(p, follow, points, from);
        ++n;
    };
    // Round every block on the pavement along its roads.
    for (std::size_t b = 0; b < kBlocks.size(); ++b) {
        const std::vector<glm::vec2> points = ringRound(kBlocks[b], kHalfBlock - kFootway);
        const RefList<Object> path = waypoints(e, indexed("pedestrian_path", static_cast<int>(b)), points);
        walker(path, points, b, b % 2 == 1);
    }
    // Up and down the pavements of the road to the yard, on both sides.
    for (float side : {-1.f, 1.f}) {
        const std::vector<glm::vec2> points{{108, side * kFootway}, {152, side * kFootway}};
        const RefList<Object> path = waypoints(e, side < 0 ? "pedestrian_path_south" : "pedestrian_path_north", points);
        walker(path, points, side < 0 ? 0 : 1, false);
    }
}

// ---- Spinning and scrolling things ------------------------------------------------------------

void placeScenery(Engine& e, Object& life) {
    Object& scenery = kit::group(e, "scenery_motion", &life);
    const auto metal = makeMaterial("fan_housing", Color::rgb(0x78909c));
    const auto blade = makeMaterial("fan_blade", Color::rgb(0xcfd8dc));

    // Roof fans on the depots round the yard, each at its own speed.
    for (int i = 0; i < 6; ++i) {
        Object* depot = e.world().findAny(indexed("depot", i));
        const MeshRenderer* mesh = depot ? depot->get<MeshRenderer>() : nullptr;
        if (!mesh) continue;
        Object& housing = kit::mesh(e, indexed("roof_fan", i), depot, Shape::Cylinder,
                                     {mesh->size.x * 0.2f, mesh->size.y / 2 + 0.4f, 0}, {3, 0.8f, 3}, metal);
        Object& rotor = kit::group(e, indexed("fan_rotor", i), &housing, {0, 0.5f, 0});
        kit::box(e, "fan_blade_a", &rotor, {}, {2.6f, 0.08f, 0.4f}, blade);
        kit::box(e, "fan_blade_b", &rotor, {}, {0.4f, 0.08f, 2.6f}, blade);
        auto& spin = rotor.add<ObjectRotator>();
        spin.RotateAxis = ObjectRotator::Axis::Y;
        spin.RotarSpeed = 200.f + 35.f * static_cast<float>(i);
    }

    // A turning sign on a pole beside the road to the yard.
    Object& pole = kit::mesh(e, "sign_pole", &scenery, Shape::Cylinder, {150, 3.5f, -17}, {0.4f, 7, 0.4f}, metal);
    pole.add<BoxCollider>(glm::vec3(0.4f, 7, 0.4f));
    Object& sign = kit::group(e, "yard_sign", &pole, {0, 4.2f, 0});
    kit::box(e, "yard_sign_board", &sign, {}, {5, 2, 0.25f}, makeMaterial("sign", Color::rgb(0x2e7d32)));
    kit::box(e, "yard_sign_arrow", &sign, {0, 0, 0.14f}, {3.4f, 0.5f, 0.05f},
             makeMaterial("sign_arrow", Color::rgb(0xffffff)));
    kit::box(e, "yard_sign_arrow_back", &sign, {0, 0, -0.14f}, {3.4f, 0.5f, 0.05f},
             makeMaterial("sign_arrow", Color::rgb(0xffffff)));
    sign.add<Rotate>().speed = 40;

    // Warning beacons on the yard's corners, turning a few degrees every frame.
    const city::Yard& y = city::yard();
    const glm::vec2 corners[] = {y.min, {y.min.x, y.max.y}, {y.max.x, y.min.y}, y.max};
    const auto lamp = makeMaterial("beacon_lamp", Color::rgb(0xff9100));
    lamp->emissive = 0.7f;
    for (int i = 0; i < 4; ++i) {
        Object& base = kit::mesh(e, indexed("yard_beacon", i), &scenery, Shape::Cylinder, at(corners[i], 3.4f),
                                  {0.5f, 0.8f, 0.5f}, metal);
        Object& head = kit::group(e, indexed("beacon_head", i), &base, {0, 0.6f, 0});
        kit::box(e, "beacon_light", &head, {0.25f, 0, 0}, {0.5f, 0.3f, 0.3f}, lamp);
        head.add<Rotation>().yAngle = 6;
    }

    // A conveyor along the yard's north wall, clear of the gate, its belt scrolling.
    const glm::vec2 belt{y.min.x + 18, y.max.y - 5};
    Object& frame = kit::box(e, "conveyor", &scenery, at(belt, 0.5f), {26, 1, 2.4f},
                             makeMaterial("conveyor_frame", Color::rgb(0x455a64)));
    frame.add<BoxCollider>(glm::vec3(26, 1, 2.4f));
    auto beltMat = makeMaterial("conveyor_belt", Color::rgb(0x263238));
    beltMat->striped = true;
    kit::box(e, "conveyor_belt", &frame, {0, 0.52f, 0}, {25.6f, 0.04f, 2}, beltMat);
    frame.add<TextureMovement>().arrowMat = beltMat;
    const auto bag = makeMaterial("garbage_bag", Color::rgb(0x37474f));
    // Bags ride the belt: the row moves on by one gap and starts again, which looks like a steady
    // stream, with one animation for the lot.
    constexpr float kGap = 6.6f;  // at the belt's 1.2 m/s
    Object& load = kit::group(e, "conveyor_load", &frame);
    for (int i = 0; i < 4; ++i)
        kit::mesh(e, indexed("conveyor_bag", i), &load, Shape::Sphere,
                   {-kGap * 1.5f + kGap * static_cast<float>(i), 0.9f, 0}, {1.1f, 0.7f, 0.9f}, bag);
    auto& ride = load.add<SimpleAnimation>();
    ride.addClip({"ride", kGap / 1.2f, true, {{0, {-kGap / 2, 0, 0}, {}}, {kGap / 1.2f, {kGap / 2, 0, 0}, {}}}});
    ride.playOnCreate = true;

    // A fountain in the middle of a block, its water rippling and its spray turning.
    const glm::vec2 square = kBlocks[2];
    Object& basin = kit::mesh(e, "fountain", &scenery, Shape::Cylinder, at(square, 0.4f), {7, 0.8f, 7},
                               makeMaterial("fountain_stone", Color::rgb(0xbdbdbd)));
    auto water = makeMaterial("fountain_water", Color::rgb(0x4fc3f7));
    water->striped = true;
    kit::box(e, "fountain_water", &basin, {0, 0.42f, 0}, {4.6f, 0.04f, 4.6f}, water);
    basin.add<TextureMovement>().arrowMat = water;
    Object& spray = kit::group(e, "fountain_spray", &basin, {0, 1.2f, 0});
    const auto jet = makeMaterial("fountain_jet", Color{0.7f, 0.9f, 1, 0.8f});
    for (int i = 0; i < 3; ++i) {
        Object& arc = kit::box(e, indexed("fountain_jet", i), &spray, {}, {0.25f, 1.6f, 0.25f}, jet);
        arc.setLocalEuler({25, 120.f * static_cast<float>(i), 0});
    }
    spray.add<Rotate>().speed = 60;
}

// ---- Creatures --------------------------------------------------------------------------------

// A part that takes a pose per state of the creature's animator.
AnimatorPose& posesOf(Object& part, Animator& creature) {
    auto& pose = part.add<AnimatorPose>();
    pose.follow = &creature;
    return pose;
}

// Keys for a flap about z between `a` and `b` degrees over `period`, at a fixed place.
std::vector<TransformKey> flap(glm::vec3 at, float a, float b, float period, float side) {
    return {{0, at, {0, 0, side * a}}, {period / 2, at, {0, 0, side * b}}, {period, at, {0, 0, side * a}}};
}

void placeDragon(Engine& e) {
    // It circles over the road to the yard; the keys still switch its moves (W walks in the air).
    const std::vector<glm::vec2> circle{{150, -30}, {171, -21}, {180, 0}, {171, 21},
                                        {150, 30},  {129, 21},  {120, 0}, {129, -21}};
    constexpr float kHeight = 17;
    const RefList<Object> path = waypoints(e, "dragon_path", circle, kHeight);

    Object& carrier = kit::group(e, "dragon_carrier");
    auto& follow = carrier.add<pathFollower>();
    follow.path = path;
    follow.speed = 7;
    follow.reachDistance = 1.5f;
    startOn(carrier, follow, circle, 0, kHeight);

    Object& dragon = kit::group(e, "dragon", &carrier);
    const auto scales = makeMaterial("dragon_scales", Color::rgb(0xb71c1c));
    const auto belly = makeMaterial("dragon_belly", Color::rgb(0xffb74d));
    const auto wingSkin = makeMaterial("dragon_wing", Color::rgb(0x7f0000));
    kit::box(e, "dragon_body", &dragon, {0, 0, 0}, {1.6f, 1.3f, 3.6f}, scales);
    kit::box(e, "dragon_belly_plate", &dragon, {0, -0.55f, 0.2f}, {1.2f, 0.3f, 2.6f}, belly);
    Object& neck = kit::box(e, "dragon_neck", &dragon, {0, 0.6f, 2.2f}, {0.7f, 0.7f, 1.6f}, scales);
    neck.setLocalEuler({-30, 0, 0});
    Object& head = kit::group(e, "dragon_head", &dragon, {0, 1.3f, 3.1f});
    kit::box(e, "dragon_skull", &head, {0, 0, 0.3f}, {0.9f, 0.7f, 1.3f}, scales);
    kit::box(e, "dragon_jaw", &head, {0, -0.35f, 0.45f}, {0.7f, 0.2f, 1.0f}, belly);
    Object& tail = kit::box(e, "dragon_tail", &dragon, {0, 0, -2.9f}, {0.6f, 0.5f, 2.4f}, scales);
    tail.setLocalEuler({10, 0, 0});

    auto& anim = dragon.add<Animator>();
    for (const char* s : DragonExample::stateNames()) {
        anim.addState({s, 1, true, ""});
        anim.addTransition({"", s, s, true});
    }
    dragon.add<DragonExample>();

    // The body bobs with each wing beat; some moves tip or lower it.
    auto& bodyPose = dragon.add<AnimatorPose>();
    auto bob = [](float period, float rise, glm::vec3 euler) {
        return std::vector<TransformKey>{{0, {0, 0, 0}, euler}, {period / 2, {0, rise, 0}, euler}, {period, {}, euler}};
    };
    bodyPose.poses["IdleSimple"] = bob(1.2f, 0.4f, {0, 0, 0});
    bodyPose.poses["Hover"] = bob(0.6f, 0.3f, {-15, 0, 0});
    bodyPose.poses["FlyingFWD"] = bob(0.6f, 0.2f, {8, 0, 0});
    bodyPose.poses["FlyingAttack"] = bob(0.5f, 0.2f, {20, 0, 0});
    bodyPose.poses["TakeOff"] = {{0, {0, -2, 0}, {-20, 0, 0}}, {1, {0, 0, 0}, {-10, 0, 0}}};
    bodyPose.poses["Lands"] = {{0, {0, 0, 0}, {}}, {1, {0, -2, 0}, {-10, 0, 0}}};
    bodyPose.poses["Die"] = {{0, {0, 0, 0}, {}}, {1, {0, -3, 0}, {0, 0, 90}}};
    bodyPose.poses["Walk"] = bob(0.8f, 0.15f, {0, 0, 0});
    for (const char* s : {"IdleAgressive", "IdleRestless", "BattleStance", "Bite", "Drakaris"})
        bodyPose.poses[s] = bob(0.9f, 0.3f, {-8, 0, 0});

    // The head snaps forward to bite and breathes fire.
    auto& headPose = posesOf(head, anim);
    const glm::vec3 headAt = head.localPosition();
    headPose.poses["Bite"] = {
        {0, headAt, {}}, {0.25f, headAt + glm::vec3(0, -0.2f, 0.6f), {20, 0, 0}}, {1, headAt, {}}};
    headPose.poses["Drakaris"] = {{0, headAt, {}}, {0.3f, headAt + glm::vec3(0, 0, 0.4f), {-15, 0, 0}}};
    headPose.poses["IdleSimple"] = {{0, headAt, {}}};
    Object& fire = kit::mesh(e, "dragon_fire", &head, Shape::Wedge, {0, 0, 2}, {0.8f, 0.8f, 2.2f},
                              makeMaterial("dragon_fire", Color::rgb(0xff6d00)));
    fire.get<MeshRenderer>()->materials.front()->emissive = 0.9f;
    auto& firePose = posesOf(fire, anim);
    const glm::vec3 hidden{0, 0, -0.2f};
    for (const char* s : DragonExample::stateNames()) firePose.poses[s] = {{0, hidden, {0, 0, 0}}};
    firePose.poses["Drakaris"] = {{0, hidden, {}}, {0.3f, {0, 0, 2}, {}}, {0.7f, {0, 0, 2.2f}, {}}, {1, {0, 0, 2}, {}}};

    // Wings, hinged at the shoulders; they beat faster in flight and fold on the ground.
    for (int w = 0; w < 2; ++w) {
        const float side = w == 0 ? 1.f : -1.f;
        Object& wing = kit::group(e, indexed("dragon_wing", w), &dragon, {side * 0.8f, 0.5f, 0.4f});
        kit::box(e, indexed("dragon_wing_skin", w), &wing, {side * 2.4f, 0, 0}, {4.8f, 0.1f, 2.2f}, wingSkin);
        const glm::vec3 hinge = wing.localPosition();
        auto& pose = posesOf(wing, anim);
        pose.poses["IdleSimple"] = flap(hinge, -25, 30, 1.2f, side);
        for (const char* s : {"Hover", "FlyingFWD", "FlyingAttack", "TakeOff"})
            pose.poses[s] = flap(hinge, -45, 50, 0.6f, side);
        for (const char* s : {"IdleAgressive", "IdleRestless", "BattleStance", "Bite", "Drakaris"})
            pose.poses[s] = flap(hinge, -20, 35, 0.9f, side);
        pose.poses["Walk"] = {{0, hinge, {0, 0, side * 70}}};
        pose.poses["Lands"] = {{0, hinge, {0, 0, side * 30}}, {1, hinge, {0, 0, side * 70}}};
        pose.poses["Die"] = {{0, hinge, {0, 0, side * 70}}, {1, hinge, {0, 0, side * -5}}};
    }

    auto& wings = dragon.add<AudioSource>();
    wings.clip = clips::kWings;
    wings.loop = true;
    wings.volume = 0.25f;
    dragon.add<WingsSound>().Wings_sound = &wings;
}

void placeSpider(Engine& e, Object& life) {
    // On the roof of the yard's gatehouse hut, in the south-east corner.
    const city::Yard& y = city::yard();
    const glm::vec2 corner = y.max * glm::vec2(1, -1) + glm::vec2(-8, 8);
    const glm::vec2 hutAt{corner.x, y.min.y + 8};
    Object& hut =
        kit::box(e, "spider_hut", &life, at(hutAt, 1.5f), {6, 3, 6}, makeMaterial("hut", Color::rgb(0x8d6e63)));
    hut.add<BoxCollider>(glm::vec3(6, 3, 6));

    Object& spider = kit::group(e, "spider", &hut, {0, 1.5f, 0});
    auto mat = makeMaterial("spider_skin", Color::rgb(0x212121));
    kit::mesh(e, "spider_abdomen", &spider, Shape::Sphere, {0, 0.9f, -0.9f}, {1.6f, 1.2f, 1.9f}, mat);
    kit::mesh(e, "spider_head", &spider, Shape::Sphere, {0, 0.75f, 0.5f}, {1.0f, 0.8f, 1.0f}, mat);

    auto& anim = spider.add<Animator>();
    anim.addState({"walk", 0.8f, true, ""});
    // Stands up once for each raised "isStand", then idles; "isidle" only ends the first walk.
    anim.addState({"stand", 1, false, "idle"});
    anim.addState({"idle", 1.6f, true, ""});
    anim.addTransition({"", "stand", "isStand", true});
    anim.addTransition({"walk", "idle", "isidle", true});
    // Rears up on its back legs, then settles.
    auto& body = spider.add<AnimatorPose>();
    const glm::vec3 rest = spider.localPosition();
    body.poses["walk"] = {
        {0, rest, {0, -8, 0}}, {0.4f, rest + glm::vec3(0, 0.05f, 0), {0, 8, 0}}, {0.8f, rest, {0, -8, 0}}};
    body.poses["stand"] = {{0, rest, {}}, {0.25f, rest + glm::vec3(0, 0.5f, 0), {-35, 0, 0}}, {1, rest, {}}};
    body.poses["idle"] = {{0, rest, {}}, {0.8f, rest + glm::vec3(0, 0.08f, 0), {}}, {1.6f, rest, {}}};

    // Four legs a side on one hip each side, so a side moves as one.
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.f : -1.f;
        Object& hips = kit::group(e, indexed("spider_legs", side), &spider, {sx * 0.4f, 0.8f, 0});
        for (int l = 0; l < 4; ++l)
            kit::box(e, indexed("spider_leg", side * 4 + l), &hips, {sx * 0.8f, -0.35f, 0.7f - 0.45f * l},
                     {1.7f, 0.12f, 0.12f}, mat)
                .setLocalEuler({0, sx * (30.f - 20.f * l), sx * -25});
        const glm::vec3 h = hips.localPosition();
        auto& pose = posesOf(hips, anim);
        pose.poses["walk"] = {{0, h, {0, sx * 8, 0}}, {0.4f, h, {0, -sx * 8, 0}}, {0.8f, h, {0, sx * 8, 0}}};
        pose.poses["stand"] = {{0, h, {}}, {0.25f, h, {0, 0, sx * 25}}, {1, h, {}}};
        pose.poses["idle"] = {{0, h, {}}};
    }

    auto& spidy = spider.add<ControlSpidy>();
    spidy.mat = mat;
    spidy.color = {Color::rgb(0x212121), Color::rgb(0x6a1b9a), Color::rgb(0x1b5e20), Color::rgb(0xb71c1c),
                   Color::rgb(0x0d47a1)};
}

}  // namespace

Object& placeWalker(Engine& e, const std::string& name, Color coat, const std::vector<glm::vec2>& points, float speed) {
    Object& p = person(e, name, coat);
    auto& follow = p.add<pathFollower>();
    follow.path = waypoints(e, name + "_path", points);
    follow.speed = speed;
    follow.reachDistance = 0.3f;
    startOn(p, follow, points, 0);
    return p;
}

Object& placeTurningSign(Engine& e, const std::string& name, glm::vec3 foot, Color board) {
    const auto metal = makeMaterial("sign_pole", Color::rgb(0x78909c));
    Object& pole = kit::mesh(e, name, nullptr, Shape::Cylinder, foot + glm::vec3(0, 3, 0), {0.3f, 6, 0.3f}, metal);
    Object& sign = kit::group(e, name + "_board", &pole, {0, 3.6f, 0});
    kit::box(e, name + "_panel", &sign, {}, {3.2f, 2.2f, 0.2f}, makeMaterial("sign", board));
    kit::box(e, name + "_mark", &sign, {}, {1.2f, 1.4f, 0.3f}, makeMaterial("sign_mark", Color::rgb(0xffffff)));
    sign.add<Rotate>().speed = 45;
    return pole;
}

void placeCityLife(Engine& e) {
    Object& life = kit::group(e, "city_life");
    placeTraffic(e);
    placePeople(e);
    placeScenery(e, life);
    placeDragon(e);
    placeSpider(e, life);
}

}  // namespace cs::scenes
