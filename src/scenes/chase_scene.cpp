/*
 * Builds a complete car chase scene out of one ChaseLook; the two public builders differ only in
 * the look they pass. buildChase creates the controller and the spawner first, because the later
 * steps store their objects in them: the world, then the templates, then the HUD, the pause and
 * result screens, the start screen and the shop. The car, obstacle, coin and burst functions
 * return closures that makeTemplate turns into objects under an inactive group, and spawner and
 * shop refer to those. Buttons and sliders call back into the controller by reference, so it has
 * to live as long as the canvas.
 */
#include "scenes/chase_scene.h"

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/touch_controls.h"
#include "game/core/audio_clips.h"
#include "game/core/sound_services.h"
#include "game/modes/chase_game_controller.h"
#include "scenes/scene_kit.h"
#include "services/chase_kit.h"
#include "services/kit_support.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

// Describes both the shop's cars and the chasers; the chasers leave the title empty and the price
// at 0, as they are not sold. It is filled by position, so a change in field order must be carried
// into kCars and buildTemplates.
struct CarSpec {
    std::string title;
    Color body;
    float speed;
    float turnSpeed;
    float health;
    int32_t price;
};

// Both public builders fill this by position, and neighbouring fields share a type, so swapping
// two colours would still compile. groundStripe colours the arena walls and is read only when wrap
// is set.
struct ChaseLook {
    Color sky;
    Color ground;
    Color groundStripe;
    Color sunColor;
    float ambient;
    std::vector<CarSpec> cars;  // the shop's cars, the first one free
    Color chaser;
    bool wrap;
    glm::vec2 gameArea;
    float cameraRotate;
};

const Color kDark{0.05f, 0.07f, 0.1f, 0.78f};
const Color kCard{0.06f, 0.09f, 0.14f, 0.94f};
const Color kGold = Color::rgb(0xffd54f);
const Color kGrey = Color::rgb(0x455a64);
const Color kRed = Color::rgb(0xc62828);

// A short burst that removes itself.
Blueprint::Build burst(Color color, float size, float lifetime) {
    // Captures by value, since the closure can run after the arguments of burst are gone.
    return [=](Engine& e, Object* parent) -> Object& {
        // Raised by half its size, 1.75 for a size of 3.5, so that it stands on the ground instead
        // of being centred in it.
        Object& o = kit::mesh(e, "burst", parent, Shape::Sphere, {0, size * 0.5f, 0}, glm::vec3(size),
                              makeMaterial("burst", color));
        auto& fx = o.add<ParticleEffect>();
        fx.duration = lifetime;
        fx.playOnCreate = true;
        // The same time as the effect's duration, so the object is not removed while the burst
        // still plays.
        o.add<ChaseEffect>().lifetime = lifetime;
        return o;
    };
}

// A car: body, cabin and wheels on a kinematic body with a trigger volume around it, so it touches
// other cars, obstacles and pickups.
Blueprint::Build car(const CarSpec& spec, float crashDamage, Ref<Object> deathEffect) {
    // Although spec comes in as a reference, the closure holds a copy of it. That matters for the
    // chasers, whose spec is a local of a loop.
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "car", parent);
        const auto paint = makeMaterial("car_paint", spec.body);
        const auto dark = makeMaterial("car_dark", Color::rgb(0x222222));
        const auto glass = makeMaterial("car_glass", Color::rgb(0x9fd3f0));
        kit::box(e, "car_body", &o, {0, 0.55f, 0}, {1.9f, 0.7f, 4.0f}, paint);
        kit::box(e, "car_cabin", &o, {0, 1.1f, -0.2f}, {1.6f, 0.55f, 2.0f}, glass);
        // Bit 0 of w picks the side and w < 2 the front axle: wheel 1 is at x 0.95, z 1.3 and
        // wheel 2 at x -0.95, z -1.3. The turn of 90 about z lays the cylinder's axis across the
        // car, so its height of 0.3 becomes the tyre's width.
        for (int w = 0; w < 4; ++w)
            kit::mesh(e, indexed("car_wheel", w), &o, Shape::Cylinder,
                      {w % 2 ? 0.95f : -0.95f, 0.35f, w < 2 ? 1.3f : -1.3f}, {0.7f, 0.3f, 0.7f}, dark)
                .setLocalEuler({0, 0, 90});
        o.add<RigidBody>(RigidBody::Type::Kinematic, 900.f);
        o.add<BoxCollider>(glm::vec3(1.9f, 1.2f, 4.0f)).center = {0, 0.6f, 0};
        // The trigger is 0.2 larger than the solid box in each dimension, so it stands out by 0.1
        // on each side and meets other objects before the solid box does.
        auto& volume = o.add<BoxCollider>(glm::vec3(2.1f, 1.4f, 4.2f));
        volume.center = {0, 0.6f, 0};
        volume.isTrigger = true;
        auto& c = o.add<ChaseCar>();
        c.speed = spec.speed;
        c.turnSpeed = spec.turnSpeed;
        // Both start from the same number, so a car begins at full health.
        c.health = c.healthMax = spec.health;
        c.crashDamage = crashDamage;
        c.deathEffect = deathEffect;
        return o;
    };
}

// An obstacle has a trigger volume and no solid collider, so it does not stop a car physically;
// its effect comes from ChaseObstacle. Box and mesh are lifted by half their height to rest on the
// ground.
Blueprint::Build obstacle(Shape shape, glm::vec3 size, Color color, Ref<Object> hitEffect) {
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "obstacle", parent);
        kit::mesh(e, "obstacle_mesh", &o, shape, {0, size.y * 0.5f, 0}, size, makeMaterial("obstacle", color));
        auto& volume = o.add<BoxCollider>(size);
        volume.center = {0, size.y * 0.5f, 0};
        volume.isTrigger = true;
        auto& ob = o.add<ChaseObstacle>();
        ob.damage = 1;
        ob.removeOnHit = true;
        ob.hitEffect = hitEffect;
        return o;
    };
}

// The mesh is a child with the animation on it, while the volume and the pickup stay on the root,
// so the spin does not turn them. The radius of 1.3 is more than twice the coin's 0.6, so a near
// miss still collects it.
Blueprint::Build coin(Ref<Object> effect) {
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "coin", parent);
        Object& mesh = kit::mesh(e, "coin_mesh", &o, Shape::Cylinder, {0, 1.0f, 0}, {1.2f, 0.2f, 1.2f},
                                 makeMaterial("coin", kGold));
        // Stands the flat disc on its edge.
        mesh.setLocalEuler({90, 0, 0});
        auto& spin = mesh.add<SimpleAnimation>();
        spin.addClip(kit::spinClip(1.2f, 1.0f, 0.3f));
        spin.playOnCreate = true;
        auto& volume = o.add<SphereCollider>(1.3f);
        volume.center = {0, 1, 0};
        volume.isTrigger = true;
        auto& p = o.add<ChasePickup>();
        p.pickupEffect = effect;
        p.sound = clips::kGift;
        return o;
    };
}

// This function has the build signature itself, so it is passed to makeTemplate without a closure.
// The tilt goes from -8 to 8 and settles at 0 after 0.6 s; the text then stays until its lifetime
// of 1.5 s is over.
Object& readyGo(Engine& e, Object* parent) {
    Object& o = kit::uiNode(e, "readyGo", parent, {{0.5f, 0.4f}, {700, 140}});
    o.add<Label>("READY... GO!").fontSize = 84;
    o.get<Label>()->color = kGold;
    auto& wiggle = o.add<SimpleAnimation>();
    wiggle.addClip({"pop", 0.6f, false, {{0, {}, {0, 0, -8}}, {0.3f, {}, {0, 0, 8}}, {0.6f, {}, {0, 0, 0}}}});
    wiggle.playOnCreate = true;
    o.add<ChaseEffect>().lifetime = 1.5f;
    return o;
}

// Result labels under "Base", where the controller looks for them.
void resultBase(Engine& e, Object& screen, const std::string& title, Color titleColor) {
    // Wide enough that the three buttons under it stand apart, with room for the focus ring and
    // the key badges between them.
    Object& base = kit::panel(e, "Base", &screen, {{0.5f, 0.45f}, {680, 420}}, kCard);
    kit::label(e, "TextTitle", &base, {{0.5f, 0}, {580, 70}, {0, 24}, {0.5f, 0}}, title, 52, titleColor);
    kit::label(e, "TextScore", &base, {{0.5f, 0.36f}, {580, 60}}, "SCORE 0", 40);
    kit::label(e, "TextHighScore", &base, {{0.5f, 0.52f}, {580, 50}}, "HIGH SCORE 0", 32, kGold);
}

// Makes a button with two captions in the same place and an AudioSwitch that holds both. The
// switch is handed back through out, because the caller still has to set its save key and its
// audio source.
Object& switchButton(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& what,
                     AudioSwitch*& out) {
    Object& b = kit::button(e, name, parent, place, "", nullptr, kGrey);
    auto& sw = b.add<AudioSwitch>();
    sw.onIcon = &kit::label(e, name + "_on", &b, {{0.5f, 0.5f}, place.size}, what + " ON", 24);
    sw.offIcon = &kit::label(e, name + "_off", &b, {{0.5f, 0.5f}, place.size}, what + " OFF", 24, Color{1, 1, 1, 0.5f});
    // Added afterwards and not passed to kit::button, as the switch does not exist until the
    // button does. The captured reference stays good after this function returns, since the switch
    // belongs to the button object.
    b.get<Button>()->addListener([&sw] { sw.toggle(); });
    out = &sw;
    return b;
}

// The sun, the camera and mini-map rigs and the ground that follow the car, the arena walls
// and the music.
AudioSource& buildWorld(Engine& e, ECCGameController& gc, const ChaseLook& look) {
    Object& sun = kit::group(e, "Sun");
    auto& s = sun.add<Sun>();
    s.color = look.sunColor;
    s.ambient = look.ambient;

    // Camera rig, mini-map rig and the ground that follow the car.
    Object& holder = kit::group(e, "cameraHolder");
    // The camera hangs 26 above and 17 behind the rig. Pitched down by 55 degrees, it meets the
    // ground 26 / tan 55 = 18.2 ahead of itself, so about 1.2 in front of the rig's origin.
    Object& cam = kit::group(e, "Main Camera", &holder, {0, 26, -17});
    cam.setLocalEuler({55, 0, 0});
    cam.setTag("MainCamera");
    cam.add<Camera>().clearColor = look.sky;
    // The controller gets the rig and not the camera, so moving the rig keeps the camera's offset
    // and tilt.
    gc.cameraHolder = &holder;
    Object& map = kit::group(e, "miniMap");
    Object& mapCam = kit::group(e, "miniMapCamera", &map, {0, 80, 0});
    mapCam.setLocalEuler({90, 0, 0});
    mapCam.add<Camera>().depth = -1;
    gc.miniMap = &map;
    auto groundMat = makeMaterial("chase_ground", look.ground);
    groundMat->striped = true;
    Object& ground = kit::mesh(e, "groundObject", nullptr, Shape::Plane, {0, 0, 0}, {400, 1, 400}, groundMat);
    gc.groundObject = &ground;
    if (look.wrap) {
        // The arena's walls mark where the car comes out on the other side.
        const auto wall = makeMaterial("arena_wall", look.groundStripe);
        // gameArea is the full width and depth around the origin: 240 by 240 puts the walls at 120
        // and -120.
        const float hx = look.gameArea.x * 0.5f, hz = look.gameArea.y * 0.5f;
        kit::box(e, "arena_wall_n", nullptr, {0, 0.5f, hz}, {look.gameArea.x, 1, 1}, wall);
        kit::box(e, "arena_wall_s", nullptr, {0, 0.5f, -hz}, {look.gameArea.x, 1, 1}, wall);
        kit::box(e, "arena_wall_e", nullptr, {hx, 0.5f, 0}, {1, 1, look.gameArea.y}, wall);
        kit::box(e, "arena_wall_w", nullptr, {-hx, 0.5f, 0}, {1, 1, look.gameArea.y}, wall);
    }

    Object& music = kit::group(e, "music");
    auto& tune = music.add<AudioSource>();
    tune.clip = clips::kGameplayMusic;
    tune.loop = true;
    tune.playOnCreate = true;

    // Returned because the music switch on the start screen, built later, has to act on this very
    // source.
    return tune;
}

// Carries what the shop needs to add its own cars beside the spawner's: the parent to put them
// under and the burst they share with the chasers.
struct ChaseTemplates {
    Object& templates;
    Object& wreck;  // the death effect, also of the shop's cars
};

// Templates, copied at run time, and what the spawner makes of them.
ChaseTemplates buildTemplates(Engine& e, ECCGameController& gc, ChaseSpawner& spawner, const ChaseLook& look) {
    // Templates: copied at run time, never in play themselves.
    Object& templates = kit::group(e, "templates");
    // Done before the first template is built, so that none of them is created under an active
    // parent.
    templates.setActive(false);
    // The bursts come first, as the cars, obstacles and coins built below hold references to them.
    Object& wreck = makeTemplate(e, "deathEffect", &templates, burst(Color::rgb(0xff7043), 3.5f, 1.0f));
    Object& debris = makeTemplate(e, "hitEffect", &templates, burst(Color::rgb(0xbcaaa4), 2.0f, 0.6f));
    Object& sparkle = makeTemplate(e, "pickupEffect", &templates, burst(kGold, 1.6f, 0.5f));
    gc.readyGoEffect = &makeTemplate(e, "readyGoEffect", &templates, readyGo);

    ChaseSpawner::Kind chasers;
    for (int i = 0; i < 2; ++i) {
        // The first chaser gets speed 15.5 and turn speed 95, the second 17 and 85: the faster one
        // turns less sharply. Both turn less than the slowest-turning car of the shop, which has
        // 120.
        const CarSpec police{"", i ? Color::rgb(0x1e88e5) : look.chaser, 15.5f + 1.5f * i, 95.f - 10.f * i, 1, 0};
        chasers.templates.add(&makeTemplate(e, indexed("chasers", i), &templates, car(police, 1, &wreck)));
    }
    // The limits are set for each kind on its own, so a crowd of obstacles does not use up the
    // room for chasers or coins.
    chasers.interval = 4;
    chasers.maxAlive = 4;
    chasers.minDistance = 35;
    chasers.maxDistance = 45;
    chasers.spread = 180;
    chasers.faceCar = true;
    chasers.timer = 3;

    ChaseSpawner::Kind obstacles;
    obstacles.templates.add(&makeTemplate(e, "obstacles[0]", &templates,
                                          obstacle(Shape::Sphere, {2.2f, 1.6f, 2.2f}, Color::rgb(0x8d8d8d), &debris)));
    obstacles.templates.add(&makeTemplate(e, "obstacles[1]", &templates,
                                          obstacle(Shape::Box, {3.0f, 1.0f, 0.8f}, Color::rgb(0xef6c00), &debris)));
    obstacles.interval = 1.2f;
    obstacles.maxAlive = 14;
    obstacles.minDistance = 30;
    obstacles.maxDistance = 50;
    obstacles.spread = 60;
    obstacles.timer = 0.5f;

    ChaseSpawner::Kind pickups;
    pickups.templates.add(&makeTemplate(e, "pickups[0]", &templates, coin(&sparkle)));
    pickups.interval = 2;
    pickups.maxAlive = 5;
    pickups.minDistance = 22;
    pickups.maxDistance = 40;
    pickups.spread = 40;
    pickups.timer = 1;
    // The list takes copies of the three kinds, so their fields must be set before this line;
    // later changes to the locals would not reach the spawner.
    spawner.kinds = {chasers, obstacles, pickups};

    return {templates, wreck};
}

// Builds what is on screen during play and stores the score, the steering slider and the HUD
// itself in the controller. The buttons keep references to gc, so gc must already exist.
void buildHud(Engine& e, Object& canvas, ECCGameController& gc) {
    Object& hud = kit::uiNode(e, "gameCanvas", &canvas, kit::kFill);
    Object& scorePanel = kit::panel(e, "score_panel", &hud, {{0.5f, 0}, {260, 70}, {0, 16}, {0.5f, 0}}, kDark);
    Object& score = kit::label(e, "scoreText", &scorePanel, {{0.5f, 0.5f}, {250, 64}}, "0", 44, kGold);
    auto& pop = score.add<SimpleAnimation>();
    pop.addClip({"pop", 0.25f, false, {{0, {}, {0, 0, 6}}, {0.12f, {}, {0, 0, -6}}, {0.25f, {}, {0, 0, 0}}}});
    // The whole object is handed over, not just its label, so that the pop animation can be
    // reached from it too.
    gc.scoreText = &score;
    Object& healthBack = kit::panel(e, "health_panel", &hud, {{0, 0}, {260, 36}, {20, 24}, {0, 0}}, kDark);
    // Inset by 6 at either end: 6 + 248 + 6 is the 260 of the panel behind it.
    Object& health =
        kit::image(e, "healthBar", &healthBack, {{0, 0.5f}, {248, 24}, {6, 0}, {0, 0.5f}}, Color::rgb(0x43a047));
    health.get<Image>()->fill = Image::Fill::Horizontal;
    health.add<ChaseHealthBar>();
    kit::button(
        e, "Pause_btn", &hud, {{1, 0}, {90, 70}, {-20, kit::kBelowBanner}, {1, 0}}, "II", [&gc] { gc.Pause(true); }, kGrey);
    // The steering buttons hold the axis the keys and the stick hold, which the controller's
    // axis steering turns into TurningSide: one way to steer, and the buttons show their keys.
    const struct {
        const char* name;
        const char* caption;
        float side;
        float anchorX;
    } steer[] = {{"TurningSideLeft_btn", "<", -1, 0}, {"TurningSideRight_btn", ">", 1, 1}};
    for (const auto& st : steer) {
        // anchorX serves as anchor, as pivot and as the choice of margin: 0 puts the button 30 in
        // from the left edge, 1 puts it 30 in from the right.
        Object& b = kit::button(e, st.name, &hud,
                                {{st.anchorX, 1}, {150, 150}, {st.anchorX ? -30.f : 30.f, -30}, {st.anchorX, 1}},
                                st.caption, nullptr, Color::rgb(0x37474f, 0.8f));
        b.add<HoldButton>("Horizontal", st.side);
    }
    Object& wheel = kit::slider(e, "steeringWheel", &hud, {{0.5f, 1}, {420, 60}, {0, -30}, {0.5f, 1}}, -1, 1,
                                [&gc](float v) { gc.SteeringWheel(v); });
    // The wheel starts in the middle of its range of -1 to 1, set silently so that this does not
    // count as steering by the player.
    wheel.get<Slider>()->setValueSilently(0);
    gc.steeringWheel = wheel.get<Slider>();
    gc.gameCanvas = &hud;
    // In play the arrows steer and Escape pauses.
    kit::keys(hud, {}, "Pause_btn", false);
}

// Builds the two overlays that cover the HUD and registers each with the controller, which also
// receives all their button presses.
void buildPauseAndGameOver(Engine& e, Object& canvas, ECCGameController& gc) {
    Object& pause = kit::panel(e, "pauseCanvas", &canvas, kit::kFill, Color{0, 0, 0, 0.55f});
    Object& pauseCard = kit::panel(e, "pause_card", &pause, {{0.5f, 0.5f}, {520, 440}}, kCard);
    kit::label(e, "pause_title", &pauseCard, {{0.5f, 0}, {480, 70}, {0, 24}, {0.5f, 0}}, "PAUSED", 48, kGold);
    kit::button(e, "Unpause_btn", &pauseCard, {{0.5f, 0.38f}, {320, 72}}, "RESUME", [&gc] { gc.Unpause(); });
    // The name is used again on the result screen, so button names are unique only within one
    // card. That is why kit::keys is given the card and not the canvas.
    kit::button(e, "Restart_btn", &pauseCard, {{0.5f, 0.58f}, {320, 72}}, "RESTART", [&gc] { gc.Restart(); });
    kit::button(
        e, "Homebtn_btn", &pauseCard, {{0.5f, 0.78f}, {320, 72}}, "HOME", [&gc] { gc.Homebtn(); }, kGrey);
    // Escape resumes here, undoing what it did in play; on the result screen below it goes home
    // instead.
    kit::keys(pauseCard, {"Unpause_btn"}, "Unpause_btn");
    gc.pauseCanvas = &pause;

    Object& over = kit::panel(e, "gameOverCanvas", &canvas, kit::kFill, Color{0, 0, 0, 0.55f});
    resultBase(e, over, "WRECKED!", Color::rgb(0xff7043));
    // resultBase has just made this child, so the lookup finds it. The call must stay ahead of
    // this line, and the name must match.
    Object& overBase = *over.child("Base");
    // Three buttons of 180 at -210, 0 and 210 leave gaps of 30 between them, and 340 - 300 = 40 to
    // each edge of the 680 wide panel.
    kit::button(e, "Restart_btn", &overBase, {{0.5f, 1}, {180, 70}, {-210, -30}, {0.5f, 1}}, "RETRY",
                [&gc] { gc.Restart(); });
    kit::button(
        e, "newMode_btn", &overBase, {{0.5f, 1}, {180, 70}, {0, -30}, {0.5f, 1}}, "NEW MODE", [&gc] { gc.newMode(); },
        Color::rgb(0x6a1b9a));
    kit::button(
        e, "Homebtn_btn", &overBase, {{0.5f, 1}, {180, 70}, {210, -30}, {0.5f, 1}}, "HOME", [&gc] { gc.Homebtn(); },
        kGrey);
    kit::keys(overBase, {"Restart_btn"}, "Homebtn_btn");
    gc.gameOverCanvas = &over;
}

// Builds the start screen and the shop above it. The shop's cars become further templates beside
// those of the spawner, which is why the templates must be built first.
void buildStartAndShop(Engine& e, Object& canvas, ECCGameController& gc, const ChaseTemplates& t, AudioSource& tune,
                       const ChaseLook& look) {
    Object& templates = t.templates;
    Object& wreck = t.wreck;
    // The start screen: start with the first car, or choose one in the shop.
    Object& startScreen = kit::panel(e, "startCanvas", &canvas, kit::kFill, Color{0, 0, 0, 0.35f});
    kit::label(e, "start_title", &startScreen, {{0.5f, 0.2f}, {900, 110}}, "CAR CHASE", 96, kGold);
    kit::label(e, "start_hint", &startScreen, {{0.5f, 0.33f}, {900, 50}}, "Dodge the chasers, grab the coins", 32);
    gc.startCanvas = &startScreen;
    kit::button(e, "StartGame_btn", &startScreen, {{0.5f, 0.52f}, {340, 84}}, "START", [&gc] { gc.StartGame(); });
    // Over the whole screen, so the start screen under it does not show through.
    Object& shopScreen = kit::panel(e, "shopMenu", &canvas, kit::kFill, Color{0, 0, 0, 0.6f});
    shopScreen.get<UiRect>()->layer = 2;
    Object& shopPanel =
        kit::panel(e, "shopMenu_box", &shopScreen, {{0.5f, 0.5f}, {640, 460}}, Color{0.06f, 0.09f, 0.14f, 1});
    // Opening the shop leaves the start screen active underneath, so BACK only has to hide the
    // shop again.
    kit::button(
        e, "openShop_btn", &startScreen, {{0.5f, 0.66f}, {340, 72}}, "CAR SHOP",
        [&shopScreen] { shopScreen.setActive(true); }, Color::rgb(0x1565c0));
    kit::button(
        e, "Homebtn_btn", &startScreen, {{0.5f, 0.79f}, {340, 72}}, "HOME", [&gc] { gc.Homebtn(); }, kGrey);
    // Filled in by the two switchButton calls and used straight after them, so those calls must
    // come first.
    AudioSwitch* soundSwitch = nullptr;
    AudioSwitch* musicSwitch = nullptr;
    switchButton(e, "toggleSound_btn", &startScreen, {{1, 1}, {200, 60}, {-24, -24}, {1, 1}}, "SOUND", soundSwitch);
    switchButton(e, "toggleMusic_btn", &startScreen, {{1, 1}, {200, 60}, {-24, -94}, {1, 1}}, "MUSIC", musicSwitch);
    soundSwitch->saveKey = "SoundVolume";
    // This is the tag buildChase puts on the controller's root, which also carries an AudioSource.
    // The music switch is given its source directly instead.
    soundSwitch->sourceTag = "GameController";
    musicSwitch->saveKey = "MusicVolume";
    musicSwitch->source = &tune;
    kit::keys(startScreen, {"StartGame_btn"}, "Homebtn_btn");

    auto& shop = shopScreen.add<ChaseShop>();
    kit::label(e, "shop_title", &shopPanel, {{0.5f, 0}, {600, 60}, {0, 20}, {0.5f, 0}}, "CAR SHOP", 44, kGold);
    shop.itemText = kit::label(e, "itemText", &shopPanel, {{0.5f, 0.32f}, {400, 60}}, "", 40).get<Label>();
    shop.priceText = kit::label(e, "priceText", &shopPanel, {{0.5f, 0.45f}, {400, 50}}, "", 32, kGold).get<Label>();
    kit::label(e, "money_caption", &shopPanel, {{0, 0}, {200, 40}, {24, 24}, {0, 0}}, "MONEY", 22);
    shop.moneyText =
        kit::label(e, "moneyText", &shopPanel, {{0, 0}, {200, 40}, {24, 56}, {0, 0}}, "0", 28).get<Label>();
    // A BUY that the money does not cover says so under it, until the player browses on or leaves.
    Object& short_ = kit::label(e, "notEnoughMoney", &shopPanel, {{0.5f, 1}, {400, 36}, {0, -84}, {0.5f, 1}},
                                "Not enough money!", 24, Color::rgb(0xff7043));
    // Hidden at first. Browsing and BACK hide it again, and BUY sets it from the result of the
    // purchase.
    short_.setActive(false);
    kit::button(
        e, "previousItem_btn", &shopPanel, {{0, 0.38f}, {80, 80}, {24, 0}, {0, 0.5f}}, "<",
        [&shop, &short_] { short_.setActive(false), shop.previousItem(); }, kGrey);
    kit::button(
        e, "nextItem_btn", &shopPanel, {{1, 0.38f}, {80, 80}, {-24, 0}, {1, 0.5f}}, ">",
        [&shop, &short_] { short_.setActive(false), shop.nextItem(); }, kGrey);
    // buyItem returning false shows the notice; a purchase that goes through hides one left from
    // an earlier try.
    shop.buyButton = &kit::button(
        e, "buyItem_btn", &shopPanel, {{0.5f, 0.66f}, {260, 70}}, "BUY",
        [&shop, &short_] { short_.setActive(!shop.buyItem()); }, Color::rgb(0xef6c00));
    // Has the same place and size as BUY, so only one of the two can sensibly be visible for a
    // given car.
    shop.selectButton =
        &kit::button(e, "selectItem_btn", &shopPanel, {{0.5f, 0.66f}, {260, 70}}, "DRIVE", [&shop, &shopScreen] {
            // A chosen car starts the run, which takes the start screen.
            if (shop.selectItem()) shopScreen.setActive(false);
        });
    kit::button(
        e, "closeShop_btn", &shopPanel, {{0.5f, 1}, {220, 60}, {0, -20}, {0.5f, 1}}, "BACK",
        [&shopScreen, &short_] { short_.setActive(false), shopScreen.setActive(false); }, kGrey);
    for (std::size_t i = 0; i < look.cars.size(); ++i) {
        const CarSpec& spec = look.cars[i];
        // The shop's model is a full car with the speed, turn speed and health of its spec, made
        // by the same function as the chasers.
        Object& model = makeTemplate(e, indexed("itemIcon", static_cast<int>(i)), &templates, car(spec, 1, &wreck));
        ChaseShop::ShopItem item;
        item.itemIcon = &model;
        // The first car starts unlocked and gets no save key, as there is no purchase to remember.
        item.lockState = i == 0 ? 1 : 0;
        item.price = spec.price;
        item.title = spec.title;
        // The second car gets the key ChaseCar1Unlock. The key comes from the position in the
        // list, so reordering kCars would pass a saved purchase on to another car. Both scenes use
        // the same list and so the same keys.
        if (i > 0) item.saveKey = "ChaseCar" + std::to_string(i) + "Unlock";
        shop.items.push_back(item);
    }
    // The shop opens on what it offers for the car shown: DRIVE or BUY.
    kit::keys(shopScreen, {shop.selectButton.get(), shop.buyButton.get()}, shopPanel.child("closeShop_btn"));
    // Handed over last, when the items, labels and buttons are all in place.
    gc.shopMenu = &shop;
}

// Puts the scene together in the order its parts depend on each other.
void buildChase(Engine& e, const ChaseLook& look) {
    addSoundServices(e);
    // Comes before any collider or rigid body is added.
    PhysicsWorld::install(e);

    Object& root = kit::group(e, "ECCGameController");
    root.setTag("GameController");
    // gc and spawner stay in use as references while more components are added to the same object,
    // so this relies on components keeping their address.
    auto& gc = root.add<ECCGameController>();
    auto& spawner = root.add<ChaseSpawner>();
    root.add<AudioSource>();
    // Must match a name given in registerScenes.
    gc.mainMenuLevelName = "Loading";
    gc.soundGameOver = clips::kLoss;
    gc.cameraRotate = look.cameraRotate;
    gc.wrapAroundGameArea = look.wrap;
    gc.gameArea = look.gameArea;
    root.add<ChaseAxisSteering>().controller = &gc;

    // The music source and the templates are kept in locals because the start screen and shop,
    // built last, need both.
    AudioSource& tune = buildWorld(e, gc, look);
    const ChaseTemplates templates = buildTemplates(e, gc, spawner, look);

    // ---- UI ----
    Object& canvas = kit::canvas(e, "Canvas");

    buildHud(e, canvas, gc);
    buildPauseAndGameOver(e, canvas, gc);
    buildStartAndShop(e, canvas, gc, templates, tune, look);
}

// The first entry is the free car. The van gives up speed, 12.5 against the taxi's 14, for twice
// the health, 6 against 3.
const std::vector<CarSpec> kCars = {
    {"TAXI", Color::rgb(0xfdd835), 14, 140, 3, 0},
    {"RACER", Color::rgb(0xe53935), 16.5f, 165, 3, 1000},
    {"ARMOURED VAN", Color::rgb(0x546e7a), 12.5f, 120, 6, 2500},
};

}  // namespace

// With wrap off no walls are built, and the 10 by 10 area is merely passed to the controller.
void buildCarChaseGame(Engine& e) {
    buildChase(e, {Color::rgb(0x9fc9ee),
                   Color::rgb(0xc2a36b),
                   Color::rgb(0x8d6e43),
                   Color{1, 0.97f, 0.9f, 1},
                   0.4f,
                   kCars,
                   Color::rgb(0x263238),
                   false,
                   {10, 10},
                   0});
}

// Same cars and prices as the first chase, but with dimmer light, 0.25 against 0.4, a walled area
// of 240 by 240 that wraps around, and a cameraRotate of 2.5 in place of 0.
void buildCarChaseGame2(Engine& e) {
    buildChase(e, {Color::rgb(0x0d1b2a),
                   Color::rgb(0x37474f),
                   Color::rgb(0x80deea),
                   Color{0.6f, 0.7f, 1, 1},
                   0.25f,
                   kCars,
                   Color::rgb(0xeceff1),
                   true,
                   {240, 240},
                   2.5f});
}

}  // namespace cs::scenes
