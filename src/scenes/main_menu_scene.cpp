/*
 * Builds the main menu scene: a 3D garage with the trucks on a turntable, and over it one canvas
 * with the menu, mode, level, garage, settings, coin, gift and exit panels. buildMainMenu creates
 * the controllers first and bundles references to them in a Menu, which the panel builders
 * receive. A builder makes its widgets, stores pointers to them in the controllers' fields and
 * gives the buttons callbacks into those controllers, so a panel used by several controllers is
 * handed to each of them. The paint lists must be filled before the trucks and the paint panel are
 * built, because both read them. Most panels are created hidden and left to the controllers to
 * open.
 */
#include "scenes/main_menu_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "game/ads/new_in_app.h"
#include "game/ads/rewarded_video.h"
#include "game/core/sound_services.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/item_selection.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_ui.h"
#include "game/menus/mode_selection.h"
#include "game/menus/vehicle_upgrade.h"
#include "scenes/ad_kit.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

// These two set how many tiles the level grids get. The mode cards repeat the numbers in plain
// text ("30 levels", "20 tight parking levels"), so a change here needs one there.
constexpr int kCareerLevels = 30;
constexpr int kParkingLevels = 20;
// Used twice in buildGarage, for the price printed on the upgrade button and for the controller's
// own price field, which keeps the two equal.
constexpr int32_t kUpgradePrice = 500;

const Color kPanelColor{0.06f, 0.09f, 0.15f, 0.94f};
const Color kDim{0, 0, 0, 0.6f};
// Opaque, unlike kPanelColor and kDim, as these boxes lie over other panels whose text must not
// show through.
const Color kBoxColor{0.07f, 0.1f, 0.17f, 1};
const Color kGold = Color::rgb(0xffd54f);
const Color kGreen = Color::rgb(0x2f8f4e);
const Color kOrange = Color::rgb(0xef8f00);
const Color kBlue = Color::rgb(0x1f6fd1);
const Color kRed = Color::rgb(0xc62828);
const Color kPurple = Color::rgb(0x7b3fbf);
const Color kGrey = Color::rgb(0x546e7a);

// The garage's trucks: the two garbage trucks the gameplay scene can drive, with its paints by
// index. A truck is only for sale once the city has a vehicle, a capacity and paints for it.
struct TruckDef {
    int32_t price;
    unsigned paint;
    // x is the width, y the height and z the length. truckModel places the cab, chassis, hopper
    // and axles from these, so a new size moves the other parts along with it.
    glm::vec3 body;  // extents of the load body
    bool roundBody;
};
const TruckDef kTrucks[] = {
    {0, 0xf2a900, {2.4f, 2.4f, 5.2f}, false},     // the city garbage truck
    {3000, 0xeeeeee, {2.6f, 2.8f, 6.0f}, false},  // the big garbage truck
};

// One material per kind of surface, shared by the meshes that use it. Paints are kept out of here,
// since the garage controller holds them in its own lists in order to swap them.
struct Palette {
    MaterialPtr concrete = makeMaterial("garage_floor", Color::rgb(0x8d9299));
    MaterialPtr wall = makeMaterial("garage_wall", Color::rgb(0x4f5b66));
    MaterialPtr wallStripe = makeMaterial("garage_stripe", Color::rgb(0xf2a900));
    MaterialPtr turntable = makeMaterial("turntable", Color::rgb(0x2b2f36));
    MaterialPtr lamp = makeMaterial("garage_lamp", Color::rgb(0xfff6d8));
    MaterialPtr tyre = makeMaterial("tyre", Color::rgb(0x222222));
    MaterialPtr rim = makeMaterial("rim", Color::rgb(0xb0b6bd));
    MaterialPtr chassis = makeMaterial("chassis", Color::rgb(0x303236));
    MaterialPtr cab = makeMaterial("cab", Color::rgb(0xe8e8e8));
    MaterialPtr glass = makeMaterial("glass", Color::rgb(0x22374f));
    MaterialPtr headlight = makeMaterial("headlight", Color::rgb(0xfffde7));
    MaterialPtr beacon = makeMaterial("beacon", Color::rgb(0xff9100));
    MaterialPtr reflector = makeMaterial("reflector", Color::rgb(0xffffff));
    MaterialPtr cone = makeMaterial("cone", Color::rgb(0xff6d00));
    MaterialPtr bin = makeMaterial("bin", Color::rgb(0x2e7d32));
    MaterialPtr shelf = makeMaterial("shelf", Color::rgb(0x6d4c41));
    MaterialPtr sparkle = makeMaterial("sparkle", Color::rgb(0xffe082));
    // The member initialisers have already run when this body starts, so the pointers are valid
    // here. Lamps, headlights, beacons and sparkles glow fully, the reflective stripes at 0.4.
    Palette() {
        lamp->emissive = headlight->emissive = beacon->emissive = sparkle->emissive = 1;
        reflector->emissive = 0.4f;
        wallStripe->striped = true;
    }
};

// The controllers of the scene.
struct Menu {
    main_UI& ui;
    ModeSelection& modes;
    level_selection& levels;
    item_selection& garage;
    VehicheUpgarde& upgrade;
    setting& assists;
    NewInApp& coins;
    RewardedVideo& bonus;
    IntegrationDailyRewards& daily;
};

// ---- 3D: the garage and the trucks ----------------------------------------------------------

Object& wheel(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, const Palette& p) {
    // A cylinder's axis is its local y, so the quarter turn about z lays the axle across the
    // truck. The wheel is 1.0 across, which is why truckModel puts its centre at a height of 0.5
    // to rest it on the ground.
    Object& w = kit::mesh(e, name, parent, Shape::Cylinder, pos, {1.0f, 0.45f, 1.0f}, p.tyre);
    w.setLocalEuler({0, 0, 90});
    kit::mesh(e, name + "_rim", &w, Shape::Cylinder, {0, 0, 0}, {0.55f, 0.5f, 0.55f}, p.rim);
    return w;
}

// A truck standing on the ground at its origin, cab towards +z. Returns the load body, the part
// that takes the paint.
Object& truckModel(Engine& e, Object& truck, const TruckDef& def, const MaterialPtr& paint, const Palette& p) {
    const glm::vec3 b = def.body;
    const float bodyZ = -0.9f;
    // Everything along the truck is derived from the body length. For the city truck, 5.2 long,
    // the body ends at z 1.7, cabZ is -0.9 + 2.6 + 1.0 = 2.7 and frontZ is 3.6; the cab, 1.8 deep,
    // then spans 1.8 to 3.6 and leaves a gap of 0.1 behind it.
    const float cabZ = bodyZ + b.z * 0.5f + 1.0f;
    const float frontZ = cabZ + 0.9f;
    // Centred between the rear of the body and the front of the cab, a distance of b.z + 1.9, so a
    // length of b.z + 2.0 sticks out 0.05 at either end. Its top is at 0.925, just below the
    // body's underside at 0.95.
    kit::box(e, "chassis", &truck, {0, 0.75f, (bodyZ - b.z * 0.5f + frontZ) * 0.5f}, {b.x * 0.8f, 0.35f, b.z + 2.0f},
             p.chassis);
    Object* body = nullptr;
    if (def.roundBody) {
        // Length and height change places in the size because the cylinder is built upright: b.z
        // goes along its own y axis, and the turn about x then lays that axis along the truck.
        body = &kit::mesh(e, "body", &truck, Shape::Cylinder, {0, 0.95f + b.y * 0.5f, bodyZ}, {b.x, b.z, b.y}, paint);
        body->setLocalEuler({90, 0, 0});
    } else {
        body = &kit::box(e, "body", &truck, {0, 0.95f + b.y * 0.5f, bodyZ}, b, paint);
    }
    // The rear hopper and the reflective stripes.
    kit::box(e, "hopper", &truck, {0, 0.95f + b.y * 0.4f, bodyZ - b.z * 0.5f - 0.35f}, {b.x * 0.95f, b.y * 0.8f, 0.7f},
             p.chassis);
    // s picks the side, 0 for -x and 1 for +x. The stripe is 0.02 thick and centred 0.01 outside
    // the body, so it lies on the surface instead of sharing a plane with it, which would flicker.
    for (int s = 0; s < 2; ++s)
        kit::box(e, indexed("stripe", s), &truck, {(s ? 1.f : -1.f) * (b.x * 0.5f + 0.01f), 1.25f, bodyZ},
                 {0.02f, 0.18f, b.z * 0.9f}, p.reflector);
    // Cab.
    kit::box(e, "cab", &truck, {0, 1.95f, cabZ}, {b.x, 2.0f, 1.8f}, p.cab);
    kit::box(e, "windshield", &truck, {0, 2.35f, frontZ + 0.01f}, {b.x * 0.86f, 0.8f, 0.04f}, p.glass);
    // The glass and the headlights are likewise set slightly proud of the cab. A side window, 0.04
    // thick and centred 0.01 outside, stands out by 0.03.
    for (int s = 0; s < 2; ++s) {
        kit::box(e, indexed("side_window", s), &truck, {(s ? 1.f : -1.f) * (b.x * 0.5f + 0.01f), 2.35f, cabZ + 0.2f},
                 {0.04f, 0.7f, 1.0f}, p.glass);
        kit::box(e, indexed("headlight", s), &truck, {(s ? 1.f : -1.f) * b.x * 0.36f, 1.25f, frontZ + 0.02f},
                 {0.4f, 0.22f, 0.04f}, p.headlight);
    }
    kit::box(e, "bumper", &truck, {0, 0.85f, frontZ + 0.1f}, {b.x + 0.1f, 0.3f, 0.2f}, p.chassis);
    kit::box(e, "beacon", &truck, {0, 3.05f, cabZ - 0.3f}, {0.35f, 0.2f, 0.35f}, p.beacon);
    // Wheels: a front axle and one or two under the body.
    const float rearZ = bodyZ - b.z * 0.5f + 1.0f;
    // The front axle sits under the cab and the rear one 1.0 ahead of the body's back edge. A body
    // longer than 5.5 gets a third: the big truck, 6.0 long, has its rear axle at z -2.9 and the
    // extra one at -1.75, while the city truck stays at two.
    std::vector<float> axles = {cabZ, rearZ};
    if (b.z > 5.5f) axles.push_back(rearZ + 1.15f);
    // Wheels are numbered in pairs by axle, a * 2 + s, so axle 1 owns wheels 2 and 3 and the names
    // stay distinct with two axles or three.
    for (std::size_t a = 0; a < axles.size(); ++a)
        for (int s = 0; s < 2; ++s)
            wheel(e, indexed("wheel", static_cast<int>(a * 2) + s), &truck,
                  {(s ? 1.f : -1.f) * (b.x * 0.5f - 0.1f), 0.5f, axles[a]}, p);
    // The caller registers this part with the garage controller as the one to repaint; the cab and
    // the rest keep their palette materials.
    return *body;
}

void buildGarageScenery(Engine& e, const Menu& m, const Palette& p) {
    Object& sun = kit::group(e, "Sun");
    auto& light = sun.add<Sun>();
    light.direction = glm::normalize(glm::vec3(-0.3f, -1.f, -0.5f));
    light.ambient = 0.5f;

    Object& garage = kit::group(e, "Garage");
    kit::box(e, "floor", &garage, {0, -0.05f, 0}, {40, 0.1f, 40}, p.concrete);
    kit::box(e, "back_wall", &garage, {0, 5, -10}, {40, 10, 0.4f}, p.wall);
    // The back wall is 0.4 thick, so its front face is at z -9.8. The stripe spans -9.8 to -9.7
    // and therefore lies on the wall rather than inside it.
    kit::box(e, "wall_stripe", &garage, {0, 1.2f, -9.75f}, {40, 0.6f, 0.1f}, p.wallStripe);
    for (int s = 0; s < 2; ++s) {
        // The side walls' inner faces are at 12.8 from the middle. Scaling x by 0.985 puts the
        // stripe's centre at 12.805, and half its thickness of 0.1 brings it 0.045 into the room
        // on both sides.
        const float x = s ? 13.f : -13.f;
        kit::box(e, indexed("side_wall", s), &garage, {x, 5, 2}, {0.4f, 10, 24}, p.wall);
        kit::box(e, indexed("side_stripe", s), &garage, {x * 0.985f, 1.2f, 2}, {0.1f, 0.6f, 24}, p.wallStripe);
    }
    for (int i = 0; i < 3; ++i)
        kit::box(e, indexed("ceiling_lamp", i), &garage, {-6.f + 6.f * i, 8.5f, -2}, {3.5f, 0.15f, 0.8f}, p.lamp);
    // The top surface is at 0.08 + 0.08 = 0.16, the height at which the Truck group below is
    // placed. Change one and the trucks float or sink unless the other follows.
    kit::mesh(e, "turntable", &garage, Shape::Cylinder, {0, 0.08f, 0}, {10, 0.16f, 10}, p.turntable);
    // Workshop clutter along the walls.
    for (int i = 0; i < 3; ++i)
        for (int h = 0; h < 3; ++h) {
            Object& t = kit::mesh(e, indexed("tyre_stack", i * 3 + h), &garage, Shape::Cylinder,
                                   {-10.5f + 1.3f * i, 0.25f + 0.5f * h, -8.5f}, {1.1f, 0.45f, 1.1f}, p.tyre);
            // Takes away the top tyre of the last stack, the one case where i + h reaches 4, so
            // the stacks stand 3, 3 and 2 high.
            t.setActive(i + h < 4);
        }
    kit::box(e, "shelf", &garage, {8.5f, 1.5f, -9.2f}, {5, 3, 1.2f}, p.shelf);
    for (int i = 0; i < 3; ++i)
        kit::box(e, indexed("shelf_bin", i), &garage, {7.f + 1.5f * i, 3.4f, -9.2f}, {1.0f, 0.8f, 0.9f}, p.bin);
    // Remainder and integer quotient by 2 make a two by two block: x is -7 or -5.8 and z is 5 or
    // 6.5.
    for (int i = 0; i < 4; ++i)
        kit::mesh(e, indexed("cone", i), &garage, Shape::Cylinder, {-7.f + (i % 2) * 1.2f, 0.4f, 5.f + (i / 2) * 1.5f},
                   {0.45f, 0.8f, 0.45f}, p.cone);
    m.coins.Garage = &garage;

    // The trucks on show, one at a time, on the turntable.
    Object& show = kit::group(e, "Truck", nullptr, {0, 0.16f, 0}, 35);
    // The trucks stand on the same spot, so just the first is left active. Their order here is the
    // index the garage counts by, and it must agree with car1_mat and car2_mat.
    for (int i = 0; i < static_cast<int>(std::size(kTrucks)); ++i) {
        const TruckDef& def = kTrucks[i];
        Object& t = kit::group(e, indexed("items", i), &show);
        // The first two trucks start in the front entry of their paint list, the very material
        // object the garage holds, which is why buildMainMenu fills the lists before this runs.
        // front() on an empty list would be undefined.
        MaterialPtr own = i == 0   ? m.garage.car1_mat.front()
                          : i == 1 ? m.garage.car2_mat.front()
                                   : makeMaterial(indexed("truck_paint", i), Color::rgb(def.paint));
        Object& body = truckModel(e, t, def, own, p);
        if (i == 0) m.garage.truck1_body.add(&body);
        if (i == 1) m.garage.truck2_body.add(&body);
        // items and item_val are parallel lists: entry i of one is the model and of the other its
        // price, so they must grow together.
        m.garage.items.add(&t);
        m.garage.item_val.push_back(def.price);
        t.setActive(i == 0);
    }
    m.coins.Truck = &show;

    for (int i = 0; i < 2; ++i) {
        // Sparks on either side of the turntable, rising while the effect plays.
        Object& fx = kit::group(e, indexed("Particles", i), nullptr, {i ? 4.2f : -4.2f, 0, 1.5f});
        // The sparks hang under fx so that the movement of the animation stays apart from the
        // placement of the effect beside the turntable.
        Object& sparks = kit::group(e, indexed("sparks", i), &fx);
        for (int k = 0; k < 6; ++k)
            kit::box(e, indexed("spark", k), &sparks,
                     {0.6f * static_cast<float>(k % 3) - 0.6f, 0.3f * static_cast<float>(k),
                      0.5f * static_cast<float>(k % 2)},
                     glm::vec3(0.14f), p.sparkle);
        auto& rise = sparks.add<SimpleAnimation>();
        // The clip lasts 1.5 seconds, like burst.duration below, and loops: the sparks climb 2
        // units while turning 90 degrees, then start again from the floor. Keep the last key's
        // time equal to the clip length.
        rise.addClip({"rise", 1.5f, true, {{0, {0, 0, 0}, {0, 0, 0}}, {1.5f, {0, 2.0f, 0}, {0, 90, 0}}}});
        rise.playOnCreate = true;
        auto& burst = fx.add<ParticleEffect>();
        burst.duration = 1.5f;
        burst.loop = true;
        burst.playOnCreate = true;
        // Both effects wait inactive in the garage controller's Particles list until they are
        // switched on.
        fx.setActive(false);
        m.garage.Particles.add(&fx);
    }

    // Stands in front of the turntable, turned round to face it and tilted by 9 degrees. The
    // sideways offset of 3.6 puts the truck off the middle of the picture, so the padlock in
    // buildGarage, anchored at 0.67 of the width, has to be moved along with the camera.
    Object& cam = kit::group(e, "MenuCamera", nullptr, {3.6f, 3.6f, 12.5f});
    cam.setLocalEuler({9, 180, 0});
    cam.add<Camera>().fieldOfView = 45;
}

// ---- UI helpers ----------------------------------------------------------------------------

Object& title(Engine& e, const std::string& name, Object* parent, const std::string& text, float y = 24,
              float size = 44) {
    return kit::label(e, name, parent, {{0.5f, 0}, {900, 60}, {0, y}, {0.5f, 0}}, text, size, kGold);
}

// A panel over the screen: a full-screen dim, named after the panel, that takes every touch
// behind it, and the box in its middle, which is returned to be filled.
Object& modal(Engine& e, const std::string& name, Object* parent, glm::vec2 size, int layer = 2) {
    // The dim carries the panel's name and starts hidden, while the box inside it is what gets
    // returned. Controllers must therefore be given the box's parent(): hiding the box alone would
    // leave the dim on screen, taking the touches.
    Object& dim = kit::panel(e, name, parent, kit::kFill, kDim);
    // Layers settle what lies over what: the coin bar is on 1, ordinary modals on 2, the gift
    // calendar on 3, notices and the exit question on 4, the gift prize on 5 and the missing-video
    // popup on 6.
    dim.get<UiRect>()->layer = layer;
    dim.setActive(false);
    return kit::panel(e, name + "_box", &dim, {{0.5f, 0.5f}, size, {0, 20}}, kBoxColor);
}

// An inverted U over a rounded body: reads as a padlock at any size.
void padlock(Engine& e, const std::string& name, Object* parent, float s) {
    const Color metal = Color::rgb(0xcfd8dc);
    // The parts scale with s, measured from the middle of the parent. The bar across the top is
    // 0.44 s wide, exactly the span of the two legs with their thickness (2 * (0.17 + 0.05)), and
    // the legs reach 0.08 s into the body so that no gap shows.
    kit::image(e, name + "_shackle_l", parent, {{0.5f, 0.5f}, {s * 0.1f, s * 0.3f}, {-s * 0.17f, -s * 0.2f}}, metal);
    kit::image(e, name + "_shackle_r", parent, {{0.5f, 0.5f}, {s * 0.1f, s * 0.3f}, {s * 0.17f, -s * 0.2f}}, metal);
    kit::image(e, name + "_shackle_t", parent, {{0.5f, 0.5f}, {s * 0.44f, s * 0.1f}, {0, -s * 0.33f}}, metal);
    kit::image(e, name + "_body", parent, {{0.5f, 0.5f}, {s * 0.56f, s * 0.42f}, {0, s * 0.08f}}, Color::rgb(0xffb300));
    kit::image(e, name + "_keyhole", parent, {{0.5f, 0.5f}, {s * 0.1f, s * 0.1f}, {0, s * 0.06f}}, Color::rgb(0x4e342e),
               "circle");
}

// A lock over a whole widget: dims it and shows the padlock.
Object& lockCover(Engine& e, const std::string& name, Object* parent, glm::vec2 size) {
    // Starts visible, so a tile or a paint counts as locked on screen until its controller hides
    // the cover.
    Object& o = kit::image(e, name, parent, {{0.5f, 0.5f}, size}, Color{0, 0, 0, 0.55f});
    // Sized by the shorter side, to fit tiles of any shape: 73.6 on a 92 by 92 level tile and 104
    // on a 170 by 130 paint swatch.
    padlock(e, name, &o, std::min(size.x, size.y) * 0.8f);
    return o;
}

// A small round badge with a word, the game's tick mark.
Object& badge(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& word,
              Color color = kGreen) {
    Object& o = kit::image(e, name, parent, place, color, "circle");
    // The text height follows the badge: a badge 34 high gets letters of about 11.6.
    kit::label(e, name + "_text", &o, {{0.5f, 0.5f}, place.size}, word, place.size.y * 0.34f);
    return o;
}

// A notice shown for a moment by its controller.
Object& notice(Engine& e, const std::string& name, Object* parent, const std::string& text) {
    Object& o = kit::panel(e, name, parent, {{0.5f, 0.5f}, {560, 90}, {0, 150}}, Color{0.45f, 0.08f, 0.08f, 0.95f});
    // Above the 2 of an ordinary modal, so that a notice such as noVideo can be read over the
    // panel whose button raised it.
    o.get<UiRect>()->layer = 4;
    kit::label(e, name + "_text", &o, {{0.5f, 0.5f}, {540, 80}}, text, 28);
    o.setActive(false);
    return o;
}

// ---- Panels ---------------------------------------------------------------------------------

void buildTopBar(Engine& e, Object& c, const Menu& m) {
    // Left of the banner, which stands in the top-right corner.
    Object& bar = kit::panel(e, "coin_bar", &c, {{1, 0}, {230, 60}, {-330, 14}, {1, 0}}, Color{0, 0, 0, 0.55f});
    // Raised over the panels that keep the default layer, so the total stays readable above the
    // level selection's dim, and still under the dims of the modals.
    bar.get<UiRect>()->layer = 1;
    kit::coinIcon(e, "coin_icon", &bar, {{0, 0.5f}, {46, 46}, {10, 0}, {0, 0.5f}});
    Object& total = kit::label(e, "coins[0]", &bar, {{0, 0.5f}, {150, 56}, {66, 0}, {0, 0.5f}}, "0", 34, kGold);
    total.get<Label>()->align = Label::Align::Left;
    // One label is shared by four controllers, each with its own field or list for it. In the two
    // lists this becomes entry 0, because buildTopBar runs before buildCoinPanels adds the second
    // total.
    auto* l = total.get<Label>();
    m.coins.coins.add(l);
    m.garage.total_cash.add(l);
    m.upgrade.total_cash = l;
    m.bonus.t_total_coins = l;
}

void buildMainMenuPanel(Engine& e, Object& c, const Menu& m) {
    main_UI& ui = m.ui;
    Object& panel = kit::uiNode(e, "main_menu_panel", &c, kit::kFill);
    Object& column = kit::panel(e, "menu_column", &panel, {{0, 0.5f}, {460, 640}, {40, 20}, {0, 0.5f}},
                                Color{0.04f, 0.06f, 0.1f, 0.78f});
    kit::label(e, "game_title", &column, {{0.5f, 0}, {440, 70}, {0, 24}, {0.5f, 0}}, "CURBSIDE", 60, kGold);
    kit::label(e, "game_subtitle", &column, {{0.5f, 0}, {440, 36}, {0, 92}, {0.5f, 0}}, "City Garbage Truck", 26,
               Color::rgb(0xb0bec5));
    // The caption is a child named after the button with "_text" added. It is looked up by that
    // name to change its size and the result is used unchecked, so the two names must be changed
    // together.
    kit::button(
        e, "play_btn", &column, {{0.5f, 0}, {380, 96}, {0, 150}, {0.5f, 0}}, "PLAY", [&ui] { ui.play(); }, kGreen)
        .child("play_btn_text")
        ->get<Label>()
        ->fontSize = 48;
    kit::button(
        e, "goToGerageShop_btn", &column, {{0.5f, 0}, {380, 72}, {0, 264}, {0.5f, 0}}, "GARAGE",
        [&ui] { ui.goToGerageShop(); }, kOrange);
    kit::button(
        e, "show_setting_btn", &column, {{0.5f, 0}, {380, 72}, {0, 352}, {0.5f, 0}}, "SETTINGS",
        [&ui] { ui.show_setting(); }, kBlue);
    kit::button(
        e, "show_daily_reward_btn", &column, {{0.5f, 0}, {184, 64}, {-98, 440}, {0.5f, 0}}, "Daily Gift",
        [&ui] { ui.show_daily_reward(); }, kPurple);
    kit::button(
        e, "show_WATCHVideoPanel_btn", &column, {{0.5f, 0}, {184, 64}, {98, 440}, {0.5f, 0}}, "Bonus Coins",
        [&ui] { ui.show_WATCHVideoPanel(); }, kPurple);
    const char* captions[] = {"Rate Us", "More Games", "Exit"};
    const char* names[] = {"rate_us_btn", "more_game_btn", "exit_btn"};
    // captions, names and ops are parallel: entry i of each belongs to the same button. The red
    // colour is tied to index 2, the exit button, so reordering needs care.
    std::function<void()> ops[] = {[&ui] { ui.rate_us(); }, [&ui] { ui.more_game(); }, [&ui] { ui.exit(); }};
    for (int i = 0; i < 3; ++i)
        kit::button(e, names[i], &column, {{0.5f, 0}, {120, 54}, {-130.f + 130.f * i, 522}, {0.5f, 0}}, captions[i],
                    ops[i], i == 2 ? kRed : kGrey);
    // An alpha of 0 hides the button's background and leaves the words alone, like a link.
    kit::button(
        e, "privacy_policy_btn", &column, {{0.5f, 1}, {200, 30}, {0, -10}, {0.5f, 1}}, "Privacy Policy",
        [&ui] { ui.privacy_policy(); }, Color{0, 0, 0, 0})
        .child("privacy_policy_btn_text")
        ->get<Label>()
        ->fontSize = 18;
    // Beside the coin total: the way to the coin panel.
    Object& more = kit::button(
        e, "show_store_pannel_btn", &panel, {{1, 0}, {56, 56}, {-570, 16}, {1, 0}}, "+",
        [&ui] { ui.show_store_pannel(); }, kGreen);
    // On the coin bar's layer, as the two read as one group. The bar's left edge is 560 from the
    // right of the screen and this button ends at 570, which leaves a gap of 10.
    more.get<UiRect>()->layer = 1;
    // The maker's other games, clear of the column, the banner and the rectangle.
    kit::crossPromotion<CrossPromotion>(e, "CrossPromotion", &panel, {{0.5f, 1}, {220, 200}, {120, -20}, {0.5f, 1}});
    kit::keys(panel, {"play_btn"}, "exit_btn");
    panel.setActive(false);
    ui.main_menu_panel = &panel;
    m.modes.MainPanel = &panel;
    // In ModeSelection this field is a panel, the main menu itself, and has nothing to do with the
    // item_selection controller. MainPanel above points to the same object.
    m.modes.item_selection = &panel;
}

void buildModeSelection(Engine& e, Object& c, const Menu& m) {
    ModeSelection& modes = m.modes;
    Object& panel = kit::panel(e, "mode_selectionPanel", &c, {{0.5f, 0.5f}, {1180, 560}, {0, 30}}, kPanelColor);
    panel.add<ModeEnable>();
    title(e, "mode_title", &panel, "SELECT MODE");
    struct Card {
        const char* name;
        const char* caption;
        const char* text;
        Color color;
    };
    // The order must match ops below, since the loop joins the two by index. For the first three
    // cards the number in the name is also the argument given to modeSelection.
    const Card cards[] = {
        {"modeSelection_btn[1]", "FREE MODE", "Drive the city, no clock", kBlue},
        {"modeSelection_btn[2]", "CAREER", "30 levels against the clock", kGreen},
        {"modeSelection_btn[3]", "PARKING", "20 tight parking levels", kOrange},
        {"ChaseGame_btn", "CAR CHASE", "Escape the chasers", kRed},
        {"ZigZagGame_btn", "ZIGZAG", "Endless zigzag road", kPurple},
    };
    std::function<void()> ops[] = {
        [&modes] { modes.modeSelection(1); },
        [&modes] { modes.modeSelection(2); },
        [&modes] { modes.modeSelection(3); },
        [&modes] {
            modes.ChaseGame();
            modes.GetName("CarChaseGame");
        },
        [&modes] {
            modes.ZigZagGame();
            modes.GetName("CS_Game");
        },
    };
    // Cards 200 wide every 220 from -440 to 440 make a row of 1080, which fits the 1180 of the
    // panel with 50 to spare at either side.
    for (int i = 0; i < 5; ++i) {
        Object& b = kit::button(e, cards[i].name, &panel, {{0.5f, 0.5f}, {200, 300}, {-440.f + 220.f * i, 10}},
                                cards[i].caption, ops[i], cards[i].color);
        // Moves the caption up from the middle of the card to make room for the line of
        // description under it.
        b.child(std::string(cards[i].name) + "_text")->get<UiRect>()->offset = {0, -60};
        kit::label(e, std::string(cards[i].name) + "_info", &b, {{0.5f, 0.5f}, {190, 90}, {0, 50}}, cards[i].text, 20,
                   Color{1, 1, 1, 0.85f});
    }
    // A nudge that there is more to choose from, played while the menu opens on this panel.
    Object& hint =
        kit::image(e, "scrollAnim", &panel, {{0.5f, 1}, {48, 48}, {0, -28}, {0.5f, 1}}, kGold, "arrow_right");
    auto& wiggle = hint.add<SimpleAnimation>();
    // Swings 18 degrees to one side and then to the other. The first and last keys both stand at 0
    // degrees, so the loop joins without a jump.
    wiggle.addClip({"wiggle",
                    1.55f,
                    true,
                    {{0, {}, {0, 0, 0}}, {0.39f, {}, {0, 0, 18}}, {1.16f, {}, {0, 0, -18}}, {1.55f, {}, {0, 0, 0}}}});
    m.ui.scrollAnim = &wiggle;
    kit::button(
        e, "backFrom_ModeSelection_btn", &panel, {{0, 1}, {160, 60}, {24, -20}, {0, 1}}, "BACK",
        [&modes] { modes.backFrom_ModeSelection(); }, kGrey);
    kit::keys(panel, {"modeSelection_btn[2]"}, "backFrom_ModeSelection_btn");
    panel.setActive(false);
    // Three controllers get this panel, because the menu, the mode selection and the level
    // selection each refer to it in moving between screens.
    m.ui.mode_selectionPanel = &panel;
    modes.modeSelection_pannel = &panel;
    m.levels.mode_selection_pannel = &panel;
}

void buildLevelSelection(Engine& e, Object& c, const Menu& m) {
    level_selection& levels = m.levels;
    // Over the whole screen: coming back from a level's next button, the menu may open the mode
    // selection or the main menu under it, and nothing of theirs shows through.
    Object& screen = kit::panel(e, "level_selection_panel", &c, kit::kFill, kDim);
    Object& panel = kit::panel(e, "level_selection_box", &screen, {{0.5f, 0.5f}, {1180, 580}, {0, 30}}, kBoxColor);
    // Sits on the full-screen parent and holds both level lists, which share one place in the box;
    // career starts active and parking hidden.
    auto& lists = screen.add<Mode>();
    title(e, "level_title", &panel, "SELECT LEVEL");

    // The gaps leave room for the focus ring and the Enter badge between the tiles.
    const glm::vec2 cell{92, 92};
    // Turns a running index into a tile position, row by row. With ten to a row, index 23 is
    // column 3 of row 2, at (330, 224). The last column ends at 9 * 110 + 92 = 1082, the width of
    // the list nodes, so a change of spacing has to change that too.
    auto cellAt = [&](int i, int perRow) -> glm::vec2 {
        return {static_cast<float>(i % perRow) * 110.f, static_cast<float>(i / perRow) * 112.f};
    };
    Object& career = kit::uiNode(e, "carrer_level", &panel, {{0.5f, 0}, {1082, 330}, {0, 100}, {0.5f, 0}});
    for (int i = 0; i < kCareerLevels; ++i) {
        // Tiles count from 0 but level_select takes the level number, hence i + 1. i is captured
        // by value because the loop variable is gone by the time of the press.
        Object& b = kit::button(
            e, indexed("level_btn", i), &career, {{0, 0}, cell, cellAt(i, 10), {0, 0}}, std::to_string(i + 1),
            [&levels, i] { levels.level_select(i + 1); }, kGreen);
        b.child(indexed("level_btn", i) + "_text")->get<Label>()->fontSize = 36;
        // In the top-left corner: the top-right one holds the key badge when the tile has the focus.
        Object& clear = badge(e, indexed("clear_btns", i), &b, {{0, 0}, {34, 34}, {4, 4}, {0, 0}}, "OK", kGold);
        clear.setActive(false);
        // Covers the whole tile while it is shown. The callback passes no level number, so the
        // tiles share one handler and the level has to come from the controller's own state.
        Object& watch = kit::button(
            e, indexed("WatchAd_btns", i), &b, {{0.5f, 0.5f}, cell}, "", [&levels] { levels.Reward_Level(); },
            Color{0.48f, 0.25f, 0.75f, 0.94f});
        kit::label(e, indexed("WatchAd_btns", i) + "_text", &watch, {{0.5f, 0.5f}, {90, 80}}, "WATCH\nAD", 20);
        watch.setActive(false);
        Object& lock = lockCover(e, indexed("lock_btns", i), &b, cell);
        // The four lists grow together, so entry i in each belongs to level i + 1. Skipping an add
        // for one level would shift the later ones.
        levels.level_btn.add(&b);
        levels.clear_btns.add(&clear);
        levels.WatchAd_btns.add(&watch);
        levels.lock_btns.add(&lock);
    }
    // The first parking level is always open; the list holds the ones progress opens.
    Object& parking = kit::uiNode(e, "parking_level", &panel, {{0.5f, 0}, {1082, 330}, {0, 100}, {0.5f, 0}});
    kit::button(
        e, "parkinglevel_select_btn", &parking, {{0, 0}, cell, cellAt(0, 10), {0, 0}}, "P1",
        [&levels] { levels.parkinglevel_select(0); }, kOrange);
    // Starts at 1, so the list entries lag the level index by one: k = 5 is captioned P6, stored
    // at entry 4 of both lists and passed on as 5. Unlike level_select, parkinglevel_select counts
    // from 0.
    for (int k = 1; k < kParkingLevels; ++k) {
        Object& b = kit::button(
            e, indexed("parkinglevel_btn", k - 1), &parking, {{0, 0}, cell, cellAt(k, 10), {0, 0}},
            "P" + std::to_string(k + 1), [&levels, k] { levels.parkinglevel_select(k); }, kOrange);
        Object& lock = lockCover(e, indexed("parkinglock_btns", k - 1), &b, cell);
        levels.parkinglevel_btn.add(&b);
        levels.parkinglock_btns.add(&lock);
    }
    parking.setActive(false);
    lists.carrer_level = &career;
    lists.parking_level = &parking;

    levels.Text_Ad = &notice(e, "Text_Ad", &panel, "No video available right now");
    kit::button(
        e, "backFromLevelSelection_btn", &panel, {{0, 1}, {160, 60}, {24, -20}, {0, 1}}, "BACK",
        [&ui = m.ui] { ui.backFromLevelSelection(); }, kGrey);
    // Both lists' first tiles are named, as it depends on the mode which list is on show.
    kit::keys(screen, {"level_btn[0]", "parkinglevel_select_btn"}, "backFromLevelSelection_btn");
    screen.setActive(false);
    m.ui.level_selection_panel = &screen;
    m.modes.level_selection = &screen;
    levels.level_selection_pannel = &screen;
    // The garage gets the panel as well, as its levelSelection, so four controllers in all hold
    // this screen.
    m.garage.levelSelection = &screen;
}

void buildGarage(Engine& e, Object& c, const Menu& m) {
    item_selection& g = m.garage;
    VehicheUpgarde& up = m.upgrade;
    // Transparent: the truck on the turntable is the garage's picture.
    Object& panel = kit::uiNode(e, "gerage", &c, kit::kFill);
    kit::label(e, "garage_title", &panel, {{0, 0}, {300, 60}, {200, 18}, {0, 0}}, "GARAGE", 44, kGold)
        .get<Label>()
        ->align = Label::Align::Left;

    Object& back = kit::image(e, "back_btn", &panel, {{0, 0.45f}, {96, 96}, {40, 0}, {0, 0.5f}}, kGold, "arrow_left");
    // The arrows are plain images with a Button added, and back_btn steps to the previous truck.
    // Leaving the garage is the work of BackFromGerageShop_btn further down.
    back.add<Button>().addListener([&g] { g.prev_item(); });
    g.back_btn = &back;
    Object& next = kit::image(e, "next_btn", &panel, {{1, 0.45f}, {96, 96}, {-40, 0}, {1, 0.5f}}, kGold, "arrow_right");
    next.add<Button>().addListener([&g] { g.next_item(); });
    g.next_btn = &next;

    Object& lock = kit::uiNode(e, "lockImage", &panel, {{0.67f, 0.44f}, {150, 150}});
    padlock(e, "lockImage", &lock, 150);
    g.lockImage = &lock;

    // Capacity of the first two trucks.
    Object& capacity = kit::panel(e, "capacity_panel", &panel, {{0, 1}, {380, 110}, {40, -140}, {0, 1}}, kDim);
    kit::label(e, "capacity_caption", &capacity, {{0, 0}, {180, 36}, {14, 8}, {0, 0}}, "CAPACITY (kg)", 22,
               Color::rgb(0xb0bec5))
        .get<Label>()
        ->align = Label::Align::Left;
    kit::image(e, "capacity_track", &capacity, {{0.5f, 1}, {350, 26}, {0, -16}, {0.5f, 1}}, Color{1, 1, 1, 0.15f});
    Object& fill = kit::image(e, "imageFill", &capacity, {{0.5f, 1}, {350, 26}, {0, -16}, {0.5f, 1}}, kGreen);
    // The bar has the same rectangle as the track beneath it, so a partial fill leaves the rest of
    // the track visible as the unused part of the scale.
    fill.get<Image>()->fill = Image::Fill::Horizontal;
    up.imageFill = fill.get<Image>();
    auto* capacityText =
        kit::label(e, "t_capacity", &capacity, {{1, 0}, {200, 36}, {-14, 8}, {1, 0}}, "", 26).get<Label>();
    capacityText->align = Label::Align::Right;
    up.t_capacity = capacityText;

    Object& upgrade = kit::button(
        e, "upgradeButton", &panel, {{0, 1}, {380, 64}, {40, -60}, {0, 1}}, "UPGRADE", [&up] { up.upgradeTruck(); },
        kBlue);
    // Shifts the caption left to clear the coin and the price, which take up the right 116 of the
    // button's 380.
    upgrade.child("upgradeButton_text")->get<UiRect>()->offset = {-70, 0};
    kit::coinIcon(e, "upgrade_coin", &upgrade, {{1, 0.5f}, {30, 30}, {-86, 0}, {1, 0.5f}});
    kit::label(e, "upgrade_price", &upgrade, {{1, 0.5f}, {70, 40}, {-12, 0}, {1, 0.5f}}, std::to_string(kUpgradePrice),
               24, kGold);
    g.upgradeButton = &upgrade;
    up.upgradeButton = &upgrade;
    up.uogeadePrice = kUpgradePrice;

    // Price of a truck for sale, and of an owned one.
    Object& cashBar = kit::panel(e, "cashBar", &panel, {{0.5f, 1}, {300, 64}, {0, -140}, {0.5f, 1}}, kDim);
    kit::coinIcon(e, "cashBar_coin", &cashBar, {{0, 0.5f}, {44, 44}, {16, 0}, {0, 0.5f}});
    auto* priceText =
        kit::label(e, "cashBarText", &cashBar, {{0, 0.5f}, {220, 56}, {70, 0}, {0, 0.5f}}, "", 36, kGold).get<Label>();
    priceText->align = Label::Align::Left;
    g.cashBarText = priceText;
    // Hidden at first because TruckPrice, created next, takes up nearly the same spot; the two are
    // not meant to be on show together.
    cashBar.setActive(false);
    g.cashBar = &cashBar;
    g.TruckPrice =
        kit::label(e, "TruckPrice", &panel, {{0.5f, 1}, {300, 40}, {0, -150}, {0.5f, 1}}, "", 26, Color::rgb(0xb0bec5))
            .get<Label>();

    Object& buy = kit::button(
        e, "buyBtn", &panel, {{0.5f, 1}, {300, 80}, {0, -40}, {0.5f, 1}}, "BUY", [&g] { g.buy_item(); }, kOrange);
    // BUY and SELECT share one rectangle, so at most one of them may be active. SELECT is the one
    // left on, in keeping with the first truck being on show.
    buy.setActive(false);
    g.buyBtn = &buy;
    g.select = &kit::button(
        e, "select", &panel, {{0.5f, 1}, {300, 80}, {0, -40}, {0.5f, 1}}, "SELECT", [&g] { g.vehicle_select(); },
        kGreen);
    g.paintBtn = &kit::button(
        e, "paintBtn", &panel, {{1, 1}, {220, 64}, {-40, -60}, {1, 1}}, "PAINT", [&g] { g.showPaintPanel(); }, kPurple);
    kit::button(
        e, "BackFromGerageShop_btn", &panel, {{0, 0}, {150, 56}, {24, 20}, {0, 0}}, "BACK",
        [&ui = m.ui] { ui.BackFromGerageShop(); }, kGrey);

    g.not_enough_cash = &notice(e, "not_enough_cash", &panel, "Not enough coins!");
    // Over the paint panel too, where the paint videos are offered.
    g.Ad_not = &notice(e, "Ad_not", &c, "No video available right now");
    // A child of the garage panel, so it goes away with the garage. The underscore is there
    // because short is a reserved word in C++.
    Object& short_ = modal(e, "Not_enough_Panel", &panel, {600, 240}, 4);
    up.Not_enough_text = kit::label(e, "Not_enough_text", &short_, {{0.5f, 0.35f}, {560, 100}}, "", 30).get<Label>();
    kit::button(
        e, "closeNotEnough_btn", &short_, {{0.5f, 1}, {180, 60}, {0, -24}, {0.5f, 1}}, "OK",
        [&up] { setActive(up.Not_enough_Panel, false); }, kGreen);
    up.Not_enough_Panel = short_.parent();
    kit::keys(short_, {"closeNotEnough_btn"}, "closeNotEnough_btn");

    kit::keys(panel, {"select", "buyBtn"}, "BackFromGerageShop_btn");
    panel.setActive(false);
    m.ui.gerage = &panel;
    m.modes.gerage = &panel;
    g.geragePanel = &panel;
}

// Colours the paint swatches with the paints of the truck on show; grey for a truck that takes
// no paint.
class SwatchColors : public Component {
public:
    RefList<Image> swatches;
    void update() override {
        // The garage controller is reached through its static instance, and while there is none
        // the swatches keep their grey.
        const item_selection* g = item_selection::instance.get();
        if (!g) return;
        // Truck 0 uses car1_mat and truck 1 car2_mat; another index gives null and so grey. The
        // colours are read from the materials again at each update, so a change of truck needs no
        // call to this component.
        const int truck = item_selection::item_counter;
        const std::vector<MaterialPtr>* mats = truck == 0 ? &g->car1_mat : truck == 1 ? &g->car2_mat : nullptr;
        for (std::size_t i = 0; i < swatches.size(); ++i)
            swatches.at(i).with(
                [&](Image& img) { img.color = mats && i < mats->size() ? (*mats)[i]->color : Color::rgb(0x78909c); });
    }
};

void buildPaintPanel(Engine& e, Object& c, const Menu& m, int slots) {
    item_selection& g = m.garage;
    Object& panel = kit::panel(e, "paintPanel", &c, {{0, 0.5f}, {440, 470}, {30, 30}, {0, 0.5f}}, kPanelColor);
    auto& colors = panel.add<SwatchColors>();
    title(e, "paint_title", &panel, "PAINT", 18, 40);
    // slots counts the paints that have to be unlocked, with the original added as swatch 0, hence
    // the <=. With 3 slots there are 4 swatches.
    for (int p = 0; p <= slots; ++p) {
        // Two columns, filled row by row: swatch 0 lands at (-95, -80), swatch 1 at (95, -80) and
        // swatch 3 at (95, 70).
        const glm::vec2 at{p % 2 ? 95.f : -95.f, -30.f + static_cast<float>(p / 2) * 150.f - 50.f};
        Object& swatch = kit::button(
            e, indexed("change_color_btn", p), &panel, {{0.5f, 0.5f}, {170, 130}, at}, "",
            [&g, p] { g.change_color(p); }, Color::rgb(0x78909c));
        colors.swatches.add(swatch.get<Image>());
        if (p == 0) {
            kit::label(e, "own_paint_text", &swatch, {{0.5f, 1}, {170, 30}, {0, -6}, {0.5f, 1}}, "ORIGINAL", 20);
            continue;
        }
        // The original paint has no lock, so the lock and unlock lists are one entry behind: paint
        // p is at p - 1. The callbacks still pass p itself, which change_color and RewardPaint
        // both take.
        Object& lock = lockCover(e, indexed("paintButtonLock", p - 1), &swatch, {170, 130});
        Object& unlock = kit::button(
            e, indexed("unlockPaintButton", p - 1), &swatch, {{0.5f, 1}, {150, 40}, {0, -6}, {0.5f, 1}}, "WATCH AD",
            [&g, p] { g.RewardPaint(p); }, kPurple);
        unlock.child(indexed("unlockPaintButton", p - 1) + "_text")->get<Label>()->fontSize = 20;
        g.paintButtonLock.add(&lock);
        g.unlockPaintButton.add(&unlock);
    }
    g.paintBackButton = &kit::button(
        e, "paintBackButton", &panel, {{0.5f, 1}, {220, 60}, {0, -18}, {0.5f, 1}}, "DONE",
        [&g] { g.showGeragePanel(); }, kGreen);
    panel.setActive(false);
    kit::keys(panel, {"paintBackButton"}, "paintBackButton");
    g.paintPanel = &panel;
}

void buildSettings(Engine& e, Object& c, const Menu& m) {
    main_UI& ui = m.ui;
    setting& assists = m.assists;
    Object& panel = modal(e, "setting_panel", &c, {980, 600});
    title(e, "setting_title", &panel, "SETTINGS", 18);
    auto rowLabel = [&](const std::string& name, float y, const std::string& text) {
        kit::label(e, name, &panel, {{0, 0}, {220, 60}, {40, y}, {0, 0}}, text, 28).get<Label>()->align =
            Label::Align::Left;
    };

    rowLabel("sound_caption", 96, "Sound");
    // The two sound buttons share a rectangle and show the present state, while a press does the
    // opposite: soundOff is the one reading ON, and it calls sound_off_func. Hence it starts
    // visible and sound_on hidden.
    ui.soundOff = &kit::button(
        e, "soundOff", &panel, {{0, 0}, {200, 60}, {280, 96}, {0, 0}}, "ON", [&ui] { ui.sound_off_func(); }, kGreen);
    Object& off = kit::button(
        e, "sound_on", &panel, {{0, 0}, {200, 60}, {280, 96}, {0, 0}}, "OFF", [&ui] { ui.sound_on_func(); }, kGrey);
    off.setActive(false);
    ui.sound_on = &off;

    rowLabel("music_caption", 176, "Music");
    // The callback drops the value it is handed, so change_setting has to take the volume from
    // elsewhere; the slider is stored in ui.slider right after for that.
    Object& volume = kit::slider(e, "slider", &panel, {{0, 0}, {420, 40}, {280, 186}, {0, 0}}, 0, 1,
                                 [&ui](float) { ui.change_setting(); });
    ui.slider = volume.get<Slider>();
    // Its steps on either side of it; at the top or the bottom Enter on one keeps the volume there.
    kit::sliderSteps(e, volume, "music", &panel, {{{0, 0}, {56, 56}, {212, 178}, {0, 0}}, "-"},
                     {{{0, 0}, {56, 56}, {712, 178}, {0, 0}}, "+"}, 0.1f, kBlue, false);

    // A switch's ON tick rides on its top-left corner, inside it: the top-right corner is where
    // the key badge of the focused button goes.
    const kit::Place kTickPlace{{0, 0}, {34, 34}, {6, -10}, {0, 0}};
    rowLabel("steering_caption", 256, "Steering");
    const char* steering[] = {"Buttons", "Wheel"};
    // k is 1 or 2 because that is what contrel_set is given; the caption array counts from 0,
    // hence the k - 1.
    for (int k = 1; k <= 2; ++k) {
        Object& b = kit::button(
            e, indexed("contrel_set_btn", k), &panel, {{0, 0}, {200, 60}, {280.f + 220.f * (k - 1), 256}, {0, 0}},
            steering[k - 1], [&ui, k] { ui.contrel_set(k); }, kBlue);
        Object& tick = badge(e, k == 1 ? "selected1" : "selected2", &b, kTickPlace, "ON");
        tick.setActive(false);
        (k == 1 ? ui.selected1 : ui.selected2) = &tick;
    }

    rowLabel("unit_caption", 336, "Speed unit");
    // The button has no caption of its own. Two labels lie on the same spot inside it and exactly
    // one may be active, starting with km/h. The mini-map button below works in the same way.
    Object& unit = kit::button(
        e, "Set_Unit_btn", &panel, {{0, 0}, {200, 60}, {280, 336}, {0, 0}}, "", [&ui] { ui.Set_Unit(); }, kBlue);
    ui.kmph = &kit::label(e, "kmph", &unit, {{0.5f, 0.5f}, {200, 60}}, "km/h", 28);
    Object& mph = kit::label(e, "mph", &unit, {{0.5f, 0.5f}, {200, 60}}, "mph", 28);
    mph.setActive(false);
    ui.mph = &mph;

    kit::label(e, "minimap_caption", &panel, {{0, 0}, {180, 60}, {520, 336}, {0, 0}}, "Mini-map", 28)
        .get<Label>()
        ->align = Label::Align::Left;
    Object& map = kit::button(
        e, "minimapHeading_btn", &panel, {{0, 0}, {200, 60}, {720, 336}, {0, 0}}, "",
        [&ui] { ui.toggleMinimapHeading(); }, kBlue);
    ui.minimapNorthUp = &kit::label(e, "minimapNorthUp", &map, {{0.5f, 0.5f}, {200, 60}}, "North up", 28);
    Object& turned = kit::label(e, "minimapHeadingUp", &map, {{0.5f, 0.5f}, {200, 60}}, "Turns", 28);
    turned.setActive(false);
    ui.minimapHeadingUp = &turned;

    rowLabel("assist_caption", 416, "Assists");
    const char* assistNames[] = {"setABS_btn", "setESP_btn", "setTCS_btn"};
    const char* assistCaptions[] = {"ABS", "ESP", "TCS"};
    const char* tickNames[] = {"abs_tick", "esp_tick", "tcs_tick"};
    // Pointers to the controller's own fields, so the loop can fill them in. The five arrays here
    // are parallel, and a swapped entry would make one switch light another's tick.
    Ref<Object>* ticks[] = {&assists.abs_tick, &assists.esp_tick, &assists.tcs_tick};
    std::function<void()> toggles[] = {[&assists] { assists.setABS(); }, [&assists] { assists.setESP(); },
                                       [&assists] { assists.setTCS(); }};
    for (int i = 0; i < 3; ++i) {
        Object& b = kit::button(e, assistNames[i], &panel, {{0, 0}, {200, 60}, {280.f + 220.f * i, 416}, {0, 0}},
                                assistCaptions[i], toggles[i], kGrey);
        Object& tick = badge(e, tickNames[i], &b, kTickPlace, "ON");
        tick.setActive(false);
        *ticks[i] = &tick;
    }

    kit::button(
        e, "Mediationdebug_btn", &panel, {{1, 1}, {170, 44}, {-24, -24}, {1, 1}}, "Ad debugger",
        [&ui] { ui.Mediationdebug(); }, Color{1, 1, 1, 0.12f})
        .child("Mediationdebug_btn_text")
        ->get<Label>()
        ->fontSize = 18;
    kit::button(
        e, "hide_setting_btn", &panel, {{0.5f, 1}, {200, 60}, {0, -24}, {0.5f, 1}}, "BACK",
        [&ui] { ui.hide_setting(); }, kGrey);
    kit::keys(panel, {"hide_setting_btn"}, "hide_setting_btn");
    // The dim and not the box, so that closing the settings also stops the dim from taking
    // touches.
    ui.setting_panel = panel.parent();
}

void buildCoinPanels(Engine& e, Object& c, const Menu& m) {
    main_UI& ui = m.ui;
    NewInApp& shop = m.coins;
    Object& store = modal(e, "store_pannel", &c, {640, 460});
    title(e, "store_title", &store, "FREE COINS", 18);
    kit::coinIcon(e, "store_coin", &store, {{0.5f, 0}, {90, 90}, {-80, 100}, {0.5f, 0}});
    Object& total = kit::label(e, "coins[1]", &store, {{0.5f, 0}, {200, 90}, {40, 100}, {0.5f, 0}}, "0", 48, kGold);
    // Becomes entry 1 in both lists, after the total in the top bar, so that both places follow
    // the same coin count.
    shop.coins.add(total.get<Label>());
    m.garage.total_cash.add(total.get<Label>());
    // The +200 is just text, as is the 250 of the bonus panel below. What is paid out is up to the
    // controllers, so a change there must be repeated in these captions.
    kit::button(
        e, "callRewardedVideo_btn", &store, {{0.5f, 0}, {420, 80}, {0, 220}, {0.5f, 0}}, "WATCH VIDEO  +200",
        [&shop] { shop.callRewardedVideo(); }, kPurple);
    kit::button(
        e, "url_btn", &store, {{0.5f, 0}, {220, 40}, {0, 316}, {0.5f, 0}}, "Privacy Policy", [&shop] { shop.url(); },
        Color{0, 0, 0, 0});
    kit::button(
        e, "back_from_store_pannel_btn", &store, {{0.5f, 1}, {200, 60}, {0, -20}, {0.5f, 1}}, "BACK",
        [&ui] { ui.back_from_store_pannel(); }, kGrey);
    kit::keys(store, {"callRewardedVideo_btn"}, "back_from_store_pannel_btn");
    ui.store_pannel = store.parent();

    Object& watch = modal(e, "watch_video_panel", &c, {640, 400});
    title(e, "watch_title", &watch, "BONUS COINS", 18);
    kit::label(e, "watch_text", &watch, {{0.5f, 0}, {560, 80}, {0, 100}, {0.5f, 0}},
               "Watch a video for a bonus of 250 coins!", 30);
    kit::button(
        e, "ShowAd_btn", &watch, {{0.5f, 0}, {420, 84}, {0, 200}, {0.5f, 0}}, "WATCH VIDEO  +250",
        [&bonus = m.bonus] { bonus.ShowAd(); }, kGreen);
    m.bonus.noVideo = &notice(e, "noVideo", &c, "No video available right now");
    kit::button(
        e, "back_from_watch_video_btn", &watch, {{0.5f, 1}, {200, 60}, {0, -20}, {0.5f, 1}}, "BACK",
        [&ui] { ui.back_from_watch_video(); }, kGrey);
    kit::keys(watch, {"ShowAd_btn"}, "back_from_watch_video_btn");
    ui.watch_video_panel = watch.parent();

    Object& popup = modal(e, "rewardedUnavailable", &c, {720, 260}, 6);
    shop.rewardedUnavailableText =
        kit::label(e, "rewardedUnavailableText", &popup, {{0.5f, 0.38f}, {660, 140}}, "", 30).get<Label>();
    // Reads the panel from shop at the time of the press, so it does not matter that the field is
    // filled in a few lines later.
    kit::button(
        e, "closeRewardedUnavailable_btn", &popup, {{0.5f, 1}, {180, 60}, {0, -20}, {0.5f, 1}}, "OK",
        [&shop] { setActive(shop.rewardedUnavailable, false); }, kGreen);
    kit::keys(popup, {"closeRewardedUnavailable_btn"}, "closeRewardedUnavailable_btn");
    shop.rewardedUnavailable = popup.parent();
}

void buildDailyReward(Engine& e, Object& c, const Menu& m) {
    main_UI& ui = m.ui;
    // Made by hand instead of with modal: the dim and the board are siblings on the canvas, on
    // layers 2 and 3, so both have to be switched together, as the close button does.
    Object& dim = kit::panel(e, "daily_reward", &c, kit::kFill, kDim);
    dim.get<UiRect>()->layer = 2;
    dim.setActive(false);
    ui.daily_reward = &dim;

    Object& board = kit::panel(e, "daily_reward_landscape", &c, {{0.5f, 0.5f}, {1160, 480}, {0, 20}}, kBoxColor);
    board.get<UiRect>()->layer = 3;
    board.setActive(false);
    auto& calendar = board.add<DailyRewards>();
    title(e, "daily_title", &board, "DAILY GIFT", 18);
    // One table feeds both the prizes in calendar.rewards and the amounts printed on the days,
    // which keeps them equal. The loop below counts on seven entries.
    const int amounts[] = {100, 150, 200, 250, 300, 400, 1000};
    std::vector<Object*> days;
    // Days 148 wide every 158 from -474 to 474 leave gaps of 10, 1096 in all on a board of 1160. d
    // is captured by value and counts from 0, so Day 1 claims entry 0.
    for (int d = 0; d < 7; ++d) {
        calendar.rewards.push_back({amounts[d], DailyReward::kCoins});
        Object& day = kit::button(
            e, indexed("dayButtons", d), &board, {{0.5f, 0.5f}, {148, 210}, {-474.f + 158.f * d, 10}},
            "Day " + std::to_string(d + 1), [&calendar, d] { calendar.claim(d); }, d == 6 ? kOrange : kBlue);
        day.child(indexed("dayButtons", d) + "_text")->get<UiRect>()->offset = {0, -70};
        kit::coinIcon(e, indexed("day_coin", d), &day, {{0.5f, 0.5f}, {56, 56}, {0, -6}});
        kit::label(e, indexed("day_amount", d), &day, {{0.5f, 1}, {140, 40}, {0, -14}, {0.5f, 1}},
                   std::to_string(amounts[d]), 28, kGold);
        // As large as the day button, so a claimed day is darkened as a whole. Kept in
        // claimedMarks at the same index as its button.
        Object& mark =
            kit::image(e, indexed("claimedMarks", d), &day, {{0.5f, 0.5f}, {148, 210}}, Color{0, 0, 0, 0.6f});
        kit::label(e, indexed("claimedMarks", d) + "_text", &mark, {{0.5f, 0.5f}, {140, 50}}, "CLAIMED", 24, kGreen);
        mark.setActive(false);
        calendar.dayButtons.add(&day);
        calendar.claimedMarks.add(&mark);
        days.push_back(&day);
    }
    calendar.timerText =
        kit::label(e, "timerText", &board, {{0.5f, 1}, {600, 40}, {0, -84}, {0.5f, 1}}, "", 26, Color::rgb(0xb0bec5))
            .get<Label>();
    Object& close = kit::button(
        e, "closeCalendar_btn", &board, {{0.5f, 1}, {200, 56}, {0, -20}, {0.5f, 1}}, "CLOSE",
        [&ui] {
            setActive(ui.daily_reward, false);
            setActive(ui.daily_reward_landscape, false);
        },
        kGrey);
    // Only the day open now takes a press: Enter claims it.
    kit::keys(board, days, &close);
    ui.daily_reward_landscape = &board;

    IntegrationDailyRewards& prize = m.daily;
    // Ties the calendar to the controller that owns the prize popup. The popup is on layer 5 so
    // that it can open over the board on layer 3.
    calendar.integration = &prize;
    Object& won = modal(e, "rewardPanel", &c, {560, 240}, 5);
    prize.rewardText = kit::label(e, "rewardText", &won, {{0.5f, 0.38f}, {520, 100}}, "", 36, kGold).get<Label>();
    kit::button(
        e, "closeReward_btn", &won, {{0.5f, 1}, {180, 60}, {0, -20}, {0.5f, 1}}, "OK",
        [&prize] { setActive(prize.rewardPanel, false); }, kGreen);
    kit::keys(won, {"closeReward_btn"}, "closeReward_btn");
    prize.rewardPanel = won.parent();
}

void buildExitAndLoading(Engine& e, Object& c, const Menu& m) {
    main_UI& ui = m.ui;
    Object& exitPanel = modal(e, "exit_panel", &c, {560, 260}, 4);
    kit::label(e, "exit_text", &exitPanel, {{0.5f, 0.3f}, {520, 80}}, "Do you want to exit?", 34);
    kit::button(
        e, "yes_btn", &exitPanel, {{0.5f, 1}, {180, 64}, {-110, -24}, {0.5f, 1}}, "YES", [&ui] { ui.yes(); }, kRed);
    kit::button(
        e, "no_btn", &exitPanel, {{0.5f, 1}, {180, 64}, {110, -24}, {0.5f, 1}}, "NO", [&ui] { ui.no(); }, kGreen);
    // NO serves both as the focused button and as the way back, so pressing Enter or leaving
    // without a choice does not quit the game.
    kit::keys(exitPanel, {"no_btn"}, "no_btn");
    ui.exit_panel = exitPanel.parent();

    // The cover of every scene change from the menu.
    Object& loading = kit::loadingCover(e, "loading_panel", &c);
    kit::label(e, "loading_title", &loading, {{0.5f, 0.2f}, {900, 90}}, "CURBSIDE", 72, kGold);
    loading.setActive(false);
    // One cover is shared by the three controllers that can leave the menu, so they hide the
    // screen in the same way.
    ui.loading_panel = &loading;
    m.modes.loaidng = &loading;
    m.levels.loading = &loading;
}

}  // namespace

void buildMainMenu(Engine& e) {
    // The services first: the menu's own start uses them.
    addSoundServices(e);

    // Controllers, in the order their scene-start handlers must run: the coin panel before the
    // menu (which uses its scenery), the garage before its capacity display.
    auto& coins = kit::group(e, "NewInApp").add<NewInApp>();
    auto& garage = kit::group(e, "item_selection").add<item_selection>();
    auto& upgrade = kit::group(e, "VehicheUpgarde").add<VehicheUpgarde>();
    auto& levels = kit::group(e, "level_selection").add<level_selection>();
    auto& assists = kit::group(e, "setting").add<setting>();
    auto& modes = kit::group(e, "ModeSelection").add<ModeSelection>();
    auto& bonus = kit::group(e, "RewardedVideo").add<RewardedVideo>();
    auto& daily = kit::group(e, "IntegrationDailyRewards").add<IntegrationDailyRewards>();
    auto& ui = kit::group(e, "main_UI").add<main_UI>();
    // Filled by position, so the order has to follow the members of Menu. The nine types all
    // differ, so a mix-up does not compile.
    const Menu m{ui, modes, levels, garage, upgrade, assists, coins, bonus, daily};

    // The paints of the two garbage trucks, as the gameplay scene paints them.
    garage.car1_mat = {
        makeMaterial("paint_yellow", Color::rgb(0xf2a900)), makeMaterial("paint_green", Color::rgb(0x2e9e48)),
        makeMaterial("paint_blue", Color::rgb(0x1f6fd1)), makeMaterial("paint_red", Color::rgb(0xc62828))};
    garage.car2_mat = {
        makeMaterial("paint_white", Color::rgb(0xeeeeee)), makeMaterial("paint_orange", Color::rgb(0xef6c00)),
        makeMaterial("paint_teal", Color::rgb(0x00897b)), makeMaterial("paint_purple", Color::rgb(0x6a1b9a))};
    coins.Sky_main = makeMaterial("Sky_main", Color::rgb(0x6d9ed6));

    const Palette palette;
    buildGarageScenery(e, m, palette);

    Object& canvas = kit::canvas(e, "MainCanvas");
    coins.MainCanvas = &canvas;
    buildMainMenuPanel(e, canvas, m);
    buildModeSelection(e, canvas, m);
    buildGarage(e, canvas, m);
    // The first paint needs no unlocking, hence the - 1: four paints make three slots. The count
    // is taken from car1_mat, and car2_mat has four as well, so neither truck shows an empty
    // swatch.
    buildPaintPanel(e, canvas, m, static_cast<int>(garage.car1_mat.size()) - 1);
    buildLevelSelection(e, canvas, m);
    // Has to come before buildCoinPanels, as both add a label to the same lists and the bar's is
    // meant to be entry 0.
    buildTopBar(e, canvas, m);
    buildSettings(e, canvas, m);
    buildCoinPanels(e, canvas, m);
    buildDailyReward(e, canvas, m);
    buildExitAndLoading(e, canvas, m);
}

}  // namespace cs::scenes
