/*
 * Both zigzag levels are built by one routine that is fed a table of colours, decorations, suns
 * and a winning score. It makes the controller first, then the world, the road templates with the
 * vans, and finally the UI, storing in the controller pointers to what it needs during play. Road
 * tiles, pickups, decorations and effects are described by builder functions that are run once to
 * make templates under an inactive group. The van table is shared: its index ties a vehicle to its
 * shop entry and its save key. The shop is built before the pause and result screens because their
 * buttons open it.
 */
#include "scenes/zigzag_scene.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/core/audio_clips.h"
#include "game/core/sound_services.h"
#include "game/modes/zigzag_components.h"
#include "game/modes/zigzag_game_controller.h"
#include "scenes/scene_kit.h"
#include "services/kit_support.h"
#include "services/zigzag_kit.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

const Color kDark{0.05f, 0.07f, 0.1f, 0.78f};
const Color kCard{0.06f, 0.09f, 0.14f, 0.94f};
const Color kGold = Color::rgb(0xffd54f);
const Color kGrey = Color::rgb(0x455a64);

// Copies of road, pickups and decorations go once the vehicle is long past them.
constexpr float kPieceLifetime = 60;
// The van starts far back on a straight strip that leads onto the start piece at the origin, so
// a new player has some eight seconds to read how to turn before the first corner.
constexpr int kStartStrip = 20;
// The strip's tiles are centred at z -2 to -40, so this is -38, over the last tile but one, with
// road behind the van as well. From there to the origin is 38 units, about 8.4 seconds for the
// first van at 4.5; a faster one arrives sooner, at 5.5 in about 6.9.
constexpr glm::vec3 kStart{0, 0, -2.f * kStartStrip + 2};
// The big prompt stays up while the van is on the strip.
constexpr float kPromptSeconds = 8;

struct SunLook {
    Color color;
    float ambient;
};

// The two levels fill this by position, not by field name, so a field added or moved here must be
// added or moved in both lists at the bottom. Some neighbours share a type, and swapping those
// would still compile.
struct ZigzagLook {
    Color sky;
    Color ground;
    float groundY;  // below the road; decorations stand on it
    Color road;
    Color turn;
    Color edge;
    std::vector<Blueprint::Build> details;
    SunLook suns[3];  // day, dusk, night
    int32_t scoreToWin;
};

struct VanSpec {
    std::string title;
    Color body;
    float speed;
    int32_t cost;
};

// The position in this list is the van's identity: it gives the index in playerObjects, the shop
// item and the save key. Add new vans at the end, or saved unlocks will land on different vans.
// The first is the free one a new player starts with.
const std::vector<VanSpec> kVans = {
    {"VAN", Color::rgb(0xf2a900), 4.5f, 0},
    {"PICKUP", Color::rgb(0x43a047), 5.0f, 10000},
    {"BUS", Color::rgb(0x1e88e5), 5.5f, 25000},
};

// The returned function runs after this call has ended, so it captures its settings by value. One
// lifetime drives both the effect's duration and the removal, which keeps the object from
// vanishing early or lingering. The sphere is raised by half its size so that it stands on the
// spot instead of being sunk into it.
Blueprint::Build burst(Color color, float size, float lifetime) {
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::mesh(e, "burst", parent, Shape::Sphere, {0, size * 0.5f, 0}, glm::vec3(size),
                              makeMaterial("burst", color));
        auto& fx = o.add<ParticleEffect>();
        fx.duration = lifetime;
        fx.playOnCreate = true;
        o.add<ZIRRemoveAfterTime>().removeAfter = lifetime;
        return o;
    };
}

// A road tile: a slab whose top is at the piece's height, with a collider the vehicle stands on.
Blueprint::Build tile(Color color, Color edge, bool turn) {
    // The slab is 0.4 thick and centred at -0.2, so its top is exactly at 0 and the object's
    // origin is at road height. The collider below repeats the same box; change the two together,
    // or the van will ride above or below the visible road.
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "road", parent);
        kit::box(e, "road_slab", &o, {0, -0.2f, 0}, {2, 0.4f, 2}, makeMaterial(turn ? "road_turn" : "road", color));
        const auto line = makeMaterial("road_edge", edge);
        // A turn tile gets a square in its middle, since the road may leave it sideways and edge
        // lines would cross the way. On a straight tile the lines are centred at 0.95 and 0.1
        // wide, so they end flush with the slab's side at 1. The markings rise 0.02 above the slab
        // to stay visible.
        if (turn) {
            kit::box(e, "road_mark", &o, {0, 0.01f, 0}, {0.5f, 0.02f, 0.5f}, line);
        } else {
            kit::box(e, "road_edge_l", &o, {-0.95f, 0.01f, 0}, {0.1f, 0.02f, 2}, line);
            kit::box(e, "road_edge_r", &o, {0.95f, 0.01f, 0}, {0.1f, 0.02f, 2}, line);
        }
        o.add<BoxCollider>(glm::vec3(2, 0.4f, 2)).center = {0, -0.2f, 0};
        o.add<ZIRRemoveAfterTime>().removeAfter = kPieceLifetime;
        return o;
    };
}

// The object has two levels: the root holds the trigger and the touch logic and stays still, while
// the mesh below it spins and bobs. Animating the root would carry the trigger along. The effect
// is held as a reference to a template, so that template has to be made before the pickup.
Blueprint::Build pickup(Color color, Shape shape, float value, Ref<Object> effect) {
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "pickup", parent);
        Object& mesh =
            kit::mesh(e, "pickup_mesh", &o, shape, {0, 0.5f, 0}, {0.5f, 0.12f, 0.5f}, makeMaterial("pickup", color));
        auto& spin = mesh.add<SimpleAnimation>();
        // The clip sets the mesh's position too, so its height of 0.5 has to match the height the
        // mesh and the trigger are placed at. The coin bobs between 0.5 and 0.62, well inside the
        // trigger's radius of 0.45.
        spin.addClip(kit::spinClip(1.0f, 0.5f, 0.12f));
        spin.playOnCreate = true;
        auto& volume = o.add<SphereCollider>(0.45f);
        volume.center = {0, 0.5f, 0};
        // A trigger reports the touch without blocking, so the van drives through the pickup
        // instead of bumping into it.
        volume.isTrigger = true;
        auto& block = o.add<ZIRBlock>();
        // The call goes by text: a function name and the tag that buildZigzag puts on the
        // controller's object. The compiler checks neither, so a rename on one side has to be made
        // on the other.
        block.touchFunctions.push_back({"ChangeScore", "GameController", value});
        block.removeAfterTouches = 1;
        block.soundHit = clips::kGift;
        block.deathEffect = effect;
        o.add<ZIRRemoveAfterTime>().removeAfter = kPieceLifetime;
        return o;
    };
}

// A decoration: parts stacked on the ground, the first part's width keeping it off the road.
Blueprint::Build detail(std::vector<std::tuple<Shape, glm::vec3, glm::vec3, Color>> parts) {
    return [=](Engine& e, Object* parent) -> Object& {
        Object& o = kit::group(e, "detail", parent);
        // The counter is local to each run of the builder, so the part names start at
        // detail_part[0] in each decoration.
        int i = 0;
        for (const auto& [shape, at, size, color] : parts)
            kit::mesh(e, indexed("detail_part", i++), &o, shape, at, size, makeMaterial("detail", color));
        o.add<ZIRRemoveAfterTime>().removeAfter = kPieceLifetime;
        return o;
    };
}

// The van is a root object carrying the body, collider and runner, with the visible model as a
// child. Forward is +z: the cab is at that end, and the start strip leads that way to the origin.
Object& vehicle(Engine& e, int i, const VanSpec& spec, Ref<Object> deathEffect) {
    Object& v = kit::group(e, indexed("playerObjects", i), nullptr, kStart);
    v.setTag("Player");
    v.add<RigidBody>(RigidBody::Type::Kinematic, 600.f);
    // The box is 0.8 high and centred at 0.4, so its underside is at the vehicle's origin, level
    // with the road's top.
    v.add<BoxCollider>(glm::vec3(0.9f, 0.8f, 1.4f)).center = {0, 0.4f, 0};
    auto& runner = v.add<ZigzagRunner>();
    runner.speed = spec.speed;
    runner.deathEffect = deathEffect;
    Object& model = kit::group(e, indexed("model", i), &v);
    const auto paint = makeMaterial("van_paint", spec.body);
    kit::box(e, "van_body", &model, {0, 0.45f, -0.1f}, {0.8f, 0.6f, 1.2f}, paint);
    kit::box(e, "van_cab", &model, {0, 0.4f, 0.55f}, {0.8f, 0.5f, 0.3f},
             makeMaterial("van_glass", Color::rgb(0x9fd3f0)));
    // The hop plays on the model and not on the vehicle, so the collider and the shadow stay on
    // the road while the van jumps. It starts and ends at the same height, turned by a full 360
    // degrees, so it loops smoothly.
    auto& hop = model.add<SimpleAnimation>();
    hop.addClip({"victory", 0.8f, true, {{0, {}, {}}, {0.4f, {0, 0.7f, 0}, {0, 180, 0}}, {0.8f, {}, {0, 360, 0}}}});
    // The shadow stays square to the world while the van turns.
    Object& shadow = kit::box(e, indexed("shadow", i), &v, {0, 0.02f, 0}, {1.1f, 0.02f, 1.1f},
                              makeMaterial("shadow", Color{0, 0, 0, 0.35f}));
    shadow.add<ZIRLockRotation>();
    return v;
}

// Used for both losing and winning; only the name, title and title colour differ. The child names
// are the same in both screens. The handlers keep references to the controller and the shop, so
// both must exist before this is called and outlive the screen.
Object& resultScreen(Engine& e, const std::string& name, Object& canvas, const std::string& title, Color titleColor,
                     ZIRGameController& gc, Object& shopPanel) {
    Object& screen = kit::panel(e, name, &canvas, kit::kFill, Color{0, 0, 0, 0.5f});
    // Wide enough that the three buttons under it stand apart, with room for the focus ring and
    // the key badges between them.
    Object& base = kit::panel(e, "Base", &screen, {{0.5f, 0.45f}, {680, 440}}, kCard);
    kit::label(e, "TextTitle", &base, {{0.5f, 0}, {580, 70}, {0, 24}, {0.5f, 0}}, title, 52, titleColor);
    kit::label(e, "TextScore", &base, {{0.5f, 0.34f}, {580, 60}}, "SCORE 0", 40);
    kit::label(e, "TextHighScore", &base, {{0.5f, 0.5f}, {580, 50}}, "HIGH SCORE 0", 32, kGold);
    // The three buttons are 180 wide with centres 210 apart, which leaves 30 between them and 40
    // to the card's edges.
    kit::button(e, "Restart_btn", &base, {{0.5f, 1}, {180, 70}, {-210, -30}, {0.5f, 1}}, "RETRY",
                [&gc] { gc.Restart(); });
    kit::button(
        e, "openShop_btn", &base, {{0.5f, 1}, {180, 70}, {0, -30}, {0.5f, 1}}, "VANS",
        [&shopPanel] { shopPanel.setActive(true); }, Color::rgb(0x1565c0));
    kit::button(
        e, "MainMenu_btn", &base, {{0.5f, 1}, {180, 70}, {210, -30}, {0.5f, 1}}, "HOME", [&gc] { gc.MainMenu(); },
        kGrey);
    // Enter retries at once, and Escape leaves for the menu.
    kit::keys(base, {"Restart_btn"}, "MainMenu_btn");
    return screen;
}

Object& loaderButton(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& caption,
                     const std::string& level, bool restart) {
    // The button is made without a handler because the loader it should call lives on the button
    // itself and can only be added afterwards. The listener is attached once the loader is filled
    // in.
    Object& b = kit::button(e, name, parent, place, caption, nullptr, restart ? Color::rgb(0x2f8f4e) : kGrey);
    auto& loader = b.add<ZigzagLevelLoader>();
    loader.levelName = level;
    loader.restart = restart;
    loader.sound = clips::kClick;
    b.get<Button>()->addListener([&loader] { loader.load(); });
    return b;
}

// Both state labels take the same place, and the switch is told which is which. The caption is
// left empty so that no third text lies under them. The caller still has to name the sound this
// switch works on, either by tag or by direct pointer, as buildPause does.
Object& switchButton(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& what,
                     const std::string& key) {
    Object& b = kit::button(e, name, parent, place, "", nullptr, kGrey);
    auto& sw = b.add<AudioSwitch>();
    sw.saveKey = key;
    sw.onIcon = &kit::label(e, name + "_on", &b, {{0.5f, 0.5f}, place.size}, what + " ON", 24);
    sw.offIcon = &kit::label(e, name + "_off", &b, {{0.5f, 0.5f}, place.size}, what + " OFF", 24, Color{1, 1, 1, 0.5f});
    b.get<Button>()->addListener([&sw] { sw.toggle(); });
    return b;
}

// The time-of-day variants, the camera rig, the ground that follows the van, and the music.
AudioSource& buildWorld(Engine& e, ZIRGameController& gc, const ZigzagLook& look) {
    // The time-of-day variants, one shown per visit.
    Object& times = kit::group(e, "timesOfDay");
    auto& sw = times.add<ZIRSwitchObjects>();
    const char* names[] = {"day", "dusk", "night"};
    for (int i = 0; i < 3; ++i) {
        // Each variant is a group with a sun of its own, added in the order of look.suns: day,
        // dusk, night. Switching a variant therefore changes the light's colour and ambient level
        // together.
        Object& v = kit::group(e, indexed("switchObjects", i), &times);
        Object& sunObj = kit::group(e, std::string("sun_") + names[i], &v);
        auto& sun = sunObj.add<Sun>();
        sun.color = look.suns[i].color;
        sun.ambient = look.suns[i].ambient;
        sw.switchObjects.add(&v);
    }

    // The rig starts where the vans start, so the view is already on them. The camera is a child
    // with a fixed offset, which lets the controller move the rig without touching the angle.
    Object& rig = kit::group(e, "cameraObject", nullptr, kStart);
    // The camera stands 11 up and about 8.5 back along the diagonal. Looking down at 50 degrees,
    // its line of sight meets the road about 9.2 away, just past the rig, which keeps the van near
    // the middle. Change the offset and the angles together.
    Object& cam = kit::group(e, "Main Camera", &rig, {-6, 11, -6});
    cam.setLocalEuler({50, 45, 0});
    cam.setTag("MainCamera");
    cam.add<Camera>().clearColor = look.sky;
    gc.cameraObject = &rig;

    auto groundMat = makeMaterial("zigzag_ground", look.ground);
    groundMat->striped = true;
    gc.groundObject =
        &kit::mesh(e, "groundObject", nullptr, Shape::Plane, {0, look.groundY, 0}, {160, 1, 160}, groundMat);

    // The source is returned because the music switch on the pause card needs a direct pointer to
    // it.
    Object& music = kit::group(e, "music");
    auto& tune = music.add<AudioSource>();
    tune.clip = clips::kGameplayMusic;
    tune.loop = true;
    tune.playOnCreate = true;

    return tune;
}

// Templates, copied at run time, the start strip and piece, and the vans.
void buildRoadAndVans(Engine& e, ZIRGameController& gc, const ZigzagLook& look) {
    // The group is switched off before anything is built under it, so the originals stay out of
    // play and their removal timers and play-on-create effects are left to the copies.
    Object& templates = kit::group(e, "templates");
    templates.setActive(false);
    // Both effects come before the things that use them: the coin and gem below refer to the
    // sparkle, the vans at the end to the wreck.
    Object& wreck = makeTemplate(e, "deathEffect", &templates, burst(Color::rgb(0xff7043), 1.6f, 1.0f));
    Object& sparkle = makeTemplate(e, "pickupEffect", &templates, burst(kGold, 0.8f, 0.4f));
    gc.roadStraight = &makeTemplate(e, "roadStraight", &templates, tile(look.road, look.edge, false));
    gc.roadTurn = &makeTemplate(e, "roadTurn", &templates, tile(look.turn, look.edge, true));
    for (std::size_t i = 0; i < look.details.size(); ++i)
        gc.groundDetails.add(
            &makeTemplate(e, indexed("groundDetails", static_cast<int>(i)), &templates, look.details[i]));
    // The number is the score a touch adds: 100 for the coin and 300 for the gem.
    Object& coin = makeTemplate(e, "itemDrops[0]", &templates, pickup(kGold, Shape::Cylinder, 100, &sparkle));
    Object& gem = makeTemplate(e, "itemDrops[1]", &templates, pickup(Color::rgb(0xe040fb), Shape::Box, 300, &sparkle));
    // Most pieces carry nothing: the empty entry weighs in the draw.
    gc.itemDrops = {{&coin, 4}, {&gem, 1}, {{}, 36}};

    // The start strip leads onto the start piece, where the generated road begins.
    const auto startMat = makeMaterial("road_start", look.road);
    // Tiles are 2 long and centred at -2, -4 and so on to -40, so they join without gaps and the
    // nearest ends at -1, where the start piece begins. They carry no removal timer.
    for (int i = 1; i <= kStartStrip; ++i) {
        Object& s = kit::box(e, indexed("startRoad", i - 1), nullptr, {0, -0.2f, -2.f * i}, {2, 0.4f, 2}, startMat);
        s.add<BoxCollider>(glm::vec3(2, 0.4f, 2));
    }
    // Unlike the strip tiles, this object stands at height 0, with the mesh and collider lowered
    // by 0.2 instead. That matches the tiles made from templates, whose origin is at road height,
    // so the generated road can continue from this piece without a step.
    Object& startPiece = kit::box(e, "nextRoadSection", nullptr, {0, 0, 0}, {2, 0.4f, 2}, startMat);
    startPiece.get<MeshRenderer>()->offset = {0, -0.2f, 0};
    startPiece.add<BoxCollider>(glm::vec3(2, 0.4f, 2)).center = {0, -0.2f, 0};
    gc.nextRoadSection = &startPiece;

    // The order has to stay that of kVans, since the shop numbers its items by the same index.
    for (std::size_t i = 0; i < kVans.size(); ++i)
        gc.playerObjects.add(&vehicle(e, static_cast<int>(i), kVans[i], &wreck));
}

// The order of creation matters here: later children lie over earlier ones. The prompt comes
// first, then the invisible turn button over the whole window, then the score, message and pause
// button above it.
void buildHud(Engine& e, Object& canvas, ZIRGameController& gc) {
    Object& hud = kit::uiNode(e, "gameCanvas", &canvas, kit::kFill);
    // Shared by the opening prompt and the small hint at the bottom, so the two always give the
    // same instruction. The labels start blank and get their text from this component.
    auto setTurnTexts = [](ZIRTextByPlatform& t) {
        t.computerText = "CLICK OR PRESS ENTER TO TURN";
        t.mobileText = "TAP TO TURN";
        t.consoleText = "PRESS 'A' TO TURN";
    };
    // The first seconds: what the van does by itself and how to turn it, big in the middle and
    // under the tap area, so a tap on it turns too.
    // Wide enough that each line stays one line at its own size: wrapped or shrunk, the title
    // ran down onto the line under it.
    Object& startPrompt = kit::panel(e, "startPrompt", &hud, {{0.5f, 0.36f}, {920, 150}}, kDark);
    kit::label(e, "startPrompt_title", &startPrompt, {{0.5f, 0}, {880, 60}, {0, 14}, {0.5f, 0}},
               "THE VAN DRIVES ITSELF: TURN AT EVERY CORNER", 30, kGold);
    Object& how = kit::label(e, "startPrompt_text", &startPrompt, {{0.5f, 1}, {880, 64}, {0, -14}, {0.5f, 1}}, "", 44);
    setTurnTexts(how.add<ZIRTextByPlatform>());
    startPrompt.add<ZIRRemoveAfterTime>().removeAfter = kPromptSeconds;
    // A tap anywhere turns; the buttons drawn after it take their own taps.
    kit::button(
        e, "TurnPlayer_btn", &hud, kit::kFill, "", [&gc] { gc.TurnPlayer(); }, Color{0, 0, 0, 0});
    Object& scorePanel = kit::panel(e, "score_panel", &hud, {{0.5f, 0}, {300, 70}, {0, 16}, {0.5f, 0}}, kDark);
    Object& score = kit::label(e, "scoreText", &scorePanel, {{0.5f, 0.5f}, {290, 64}}, "0$", 44, kGold);
    // The tilt goes to 6 degrees, then -6, and ends at 0. The clip does not loop, so it must
    // finish at 0 or the score would stay crooked.
    auto& pop = score.add<SimpleAnimation>();
    pop.addClip({"pop", 0.25f, false, {{0, {}, {0, 0, 6}}, {0.12f, {}, {0, 0, -6}}, {0.25f, {}, {0, 0, 0}}}});
    gc.scoreText = &score;
    // The animated node is the outer one, and the text sits two levels below it, so the whole
    // message tilts as one.
    Object& msg = kit::uiNode(e, "messageObject", &hud, {{0.5f, 0.2f}, {600, 70}});
    auto& wiggle = msg.add<SimpleAnimation>();
    wiggle.addClip({"wiggle", 0.5f, false, {{0, {}, {0, 0, -6}}, {0.25f, {}, {0, 0, 6}}, {0.5f, {}, {0, 0, 0}}}});
    Object& msgBase = kit::uiNode(e, "Base", &msg, {{0.5f, 0.5f}, {600, 70}});
    kit::label(e, "Text", &msgBase, {{0.5f, 0.5f}, {600, 70}}, "", 40, Color::rgb(0xffffff));
    gc.messageObject = &msg;
    Object& hint =
        kit::label(e, "hintText", &hud, {{0.5f, 1}, {900, 50}, {0, -24}, {0.5f, 1}}, "", 28, Color{1, 1, 1, 0.85f});
    setTurnTexts(hint.add<ZIRTextByPlatform>());
    kit::button(
        e, "Pause_btn", &hud, {{1, 0}, {90, 70}, {-20, kit::kBelowBanner}, {1, 0}}, "II", [&gc] { gc.Pause(); }, kGrey);
    gc.gameCanvas = &hud;
    // In play Enter turns (the controller's turn key, as a tap anywhere) and Escape pauses.
    kit::keys(hud, {}, "Pause_btn", false);
}

// The shop component sits on the full-window screen, not on the card, so it comes and goes with
// the object the VANS buttons activate. That screen is returned, hidden, for the pause and result
// screens to open.
Object& buildShop(Engine& e, Object& canvas) {
    // The vehicle shop, over the whole of whichever screen opened it: nothing of that one shows
    // through its card.
    Object& shopScreen = kit::panel(e, "vehicleShop", &canvas, kit::kFill, Color{0, 0, 0, 0.6f});
    // The pause and result screens are built after the shop under the same canvas, so by order
    // alone they would cover it. The higher layer keeps it on top.
    shopScreen.get<UiRect>()->layer = 2;
    Object& shopPanel =
        kit::panel(e, "vehicleShop_box", &shopScreen, {{0.5f, 0.5f}, {820, 420}}, Color{0.06f, 0.09f, 0.14f, 1});
    auto& shop = shopScreen.add<ZigzagShop>();
    kit::label(e, "shop_title", &shopPanel, {{0.5f, 0}, {780, 60}, {0, 20}, {0.5f, 0}}, "VANS", 44, kGold);
    kit::label(e, "money_caption", &shopPanel, {{0, 0}, {220, 30}, {24, 16}, {0, 0}}, "MONEY", 22);
    shop.moneyText =
        kit::label(e, "moneyText", &shopPanel, {{0, 0}, {220, 40}, {24, 44}, {0, 0}}, "0", 28, kGold).get<Label>();
    // A van the money does not cover says so under the title, until the next press or the shop
    // closes.
    Object& short_ = kit::label(e, "notEnoughMoney", &shopPanel, {{0.5f, 0}, {500, 34}, {0, 84}, {0.5f, 0}},
                                "Not enough money!", 24, Color::rgb(0xff7043));
    short_.setActive(false);
    for (std::size_t i = 0; i < kVans.size(); ++i) {
        const int n = static_cast<int>(i);
        // The columns are centred at -260, 0 and 260. With buttons 220 wide they reach 370 to each
        // side, inside the card's 410. A fourth van would land at 520, off the card, so the
        // spacing has to change with the list.
        const float x = -260.f + 260.f * static_cast<float>(i);
        kit::image(e, indexed("vanIcon", n), &shopPanel, {{0.5f, 0.4f}, {120, 80}, {x, 0}}, kVans[i].body);
        kit::label(e, indexed("vanName", n), &shopPanel, {{0.5f, 0.4f}, {220, 40}, {x, 70}}, kVans[i].title, 26);
        // selectItem reports whether the van could be taken, and the warning shows exactly when it
        // could not, so a successful press also clears an old warning. The index is captured by
        // value because the loop variable is gone by the time of the click.
        Object& b = kit::button(e, indexed("itemButton", n), &shopPanel, {{0.5f, 1}, {220, 64}, {x, -100}, {0.5f, 1}},
                                "", [&shop, &short_, n] { short_.setActive(!shop.selectItem(n)); });
        // The empty caption above means the kit made no label, so a blank one is added here under
        // the name the kit would have used.
        kit::label(e, indexed("itemButton", n) + "_text", &b, {{0.5f, 0.5f}, {220, 64}}, "", 26);
        ZigzagShop::ShopItem item;
        item.itemButton = &b;
        // Only the first van starts with 1, in line with its cost of 0; the others start with 0
        // and cost 10000 and 25000.
        item.lockState = i == 0 ? 1 : 0;
        item.costToUnlock = kVans[i].cost;
        // Built from the position, giving "Van0Unlock", "Van1Unlock" and so on. These keys name
        // stored progress, so changing their form would lose what players have already unlocked.
        item.saveKey = "Van" + std::to_string(i) + "Unlock";
        shop.items.push_back(item);
    }
    kit::button(
        e, "closeShop_btn", &shopPanel, {{0.5f, 1}, {220, 56}, {0, -20}, {0.5f, 1}}, "BACK",
        [&shopScreen, &short_] { short_.setActive(false), shopScreen.setActive(false); }, kGrey);
    // The shop itself puts the keys on the van in use as it opens.
    kit::keys(shopScreen, {"itemButton[0]"}, "closeShop_btn");
    shopScreen.setActive(false);

    return shopScreen;
}

// The shop and the music source have to exist already, as the buttons and the music switch hold on
// to them. The card offers resume, restart, the vans and home, with the two sound switches along
// its bottom edge.
void buildPause(Engine& e, Object& canvas, ZIRGameController& gc, Object& shopPanel, AudioSource& tune) {
    Object& pause = kit::panel(e, "pauseCanvas", &canvas, kit::kFill, Color{0, 0, 0, 0.55f});
    // The four large buttons are anchored 0.15 of the card apart, which is 78 at a height of 520.
    // At 66 high they leave gaps of 12, and the last ends about 21 above the switches.
    Object& card = kit::panel(e, "pause_card", &pause, {{0.5f, 0.5f}, {520, 520}}, kCard);
    kit::label(e, "pause_title", &card, {{0.5f, 0}, {480, 70}, {0, 24}, {0.5f, 0}}, "PAUSED", 48, kGold);
    kit::button(e, "Unpause_btn", &card, {{0.5f, 0.3f}, {320, 66}}, "RESUME", [&gc] { gc.Unpause(); });
    // A restart names no level; the other loader button gives "Loading", the same name the
    // controller uses for the main menu.
    loaderButton(e, "loadRestart_btn", &card, {{0.5f, 0.45f}, {320, 66}}, "RESTART", "", true);
    kit::button(
        e, "openShop_btn", &card, {{0.5f, 0.6f}, {320, 66}}, "VANS", [&shopPanel] { shopPanel.setActive(true); },
        Color::rgb(0x1565c0));
    loaderButton(e, "loadMainMenu_btn", &card, {{0.5f, 0.75f}, {320, 66}}, "HOME", "Loading", false);
    // The sound switch finds its source by the tag on the controller's object, which is why
    // buildZigzag gives that object an AudioSource. The music switch gets its source directly
    // instead.
    switchButton(e, "toggleSound_btn", &card, {{0.5f, 1}, {200, 56}, {-110, -20}, {0.5f, 1}}, "SOUND", "SoundVolume")
        .get<AudioSwitch>()
        ->sourceTag = "GameController";
    switchButton(e, "toggleMusic_btn", &card, {{0.5f, 1}, {200, 56}, {110, -20}, {0.5f, 1}}, "MUSIC", "MusicVolume")
        .get<AudioSwitch>()
        ->source = &tune;
    // Both Enter and Escape resume, so pressing Escape twice pauses and then goes back to the
    // game.
    kit::keys(card, {"Unpause_btn"}, "Unpause_btn");
    gc.pauseCanvas = &pause;
}

// Sound services and physics are installed before any object is made, so colliders, bodies and
// audio sources find them in place. After that the order follows the pointers: the world yields
// the music source for the pause card, and the shop comes before the screens that open it.
void buildZigzag(Engine& e, const ZigzagLook& look) {
    addSoundServices(e);
    PhysicsWorld::install(e);

    Object& root = kit::group(e, "ZIRGameController");
    // Pickups send their score to this tag and the sound switch looks for it too, so it must match
    // the text in both places.
    root.setTag("GameController");
    root.add<AudioSource>();
    auto& gc = root.add<ZIRGameController>();
    gc.mainMenuLevelName = "Loading";
    gc.scoreToWin = look.scoreToWin;
    gc.soundLevelUp = clips::kCheckpoint;
    gc.soundGameOver = clips::kLoss;
    gc.soundVictory = clips::kWin;
    gc.levelUpMessages = {"FASTER!", "SPEED UP!", "KEEP GOING!", "NICE DRIVING!", "ON FIRE!"};

    AudioSource& tune = buildWorld(e, gc, look);
    buildRoadAndVans(e, gc, look);

    // ---- UI ----
    Object& canvas = kit::canvas(e, "Canvas");
    buildHud(e, canvas, gc);
    Object& shopPanel = buildShop(e, canvas);
    buildPause(e, canvas, gc, shopPanel, tune);
    // Both screens share the one shop panel, so a van chosen after a loss or a win goes through
    // the same items.
    gc.gameOverCanvas = &resultScreen(e, "gameOverCanvas", canvas, "GAME OVER", Color::rgb(0xff7043), gc, shopPanel);
    gc.victoryCanvas = &resultScreen(e, "victoryCanvas", canvas, "YOU WIN!", kGold, gc, shopPanel);
}

using Part = std::tuple<Shape, glm::vec3, glm::vec3, Color>;

}  // namespace

void buildCSGame(Engine& e) {
    // A causeway over the sea: islands, rocks and buoys in the water below.
    const Color sand = Color::rgb(0xe6d3a3), palm = Color::rgb(0x2e7d32), rock = Color::rgb(0x78909c);
    // The parts of a decoration overlap on purpose. On the palm the trunk runs from 0.2 to 2.6,
    // starting inside the sand, which is 0.4 high, and ending inside the crown, which starts at
    // 2.4. The rock reaches 0.3 below the ground so that it looks partly sunk. With the sea at
    // -2.5, the palm's top at 3 stands 0.5 above the road.
    buildZigzag(e, {Color::rgb(0x8ec9f0),
                    Color::rgb(0x1e6fa8),
                    -2.5f,
                    Color::rgb(0x4e5b66),
                    Color::rgb(0x607080),
                    Color::rgb(0xffffff),
                    {detail({Part{Shape::Cylinder, {0, 0.2f, 0}, {2.4f, 0.4f, 2.4f}, sand},
                             Part{Shape::Cylinder, {0, 1.4f, 0}, {0.25f, 2.4f, 0.25f}, Color::rgb(0x8d6e63)},
                             Part{Shape::Sphere, {0, 2.7f, 0}, {1.6f, 0.6f, 1.6f}, palm}}),
                     detail({Part{Shape::Sphere, {0, 0.3f, 0}, {1.4f, 1.2f, 1.2f}, rock}}),
                     detail({Part{Shape::Cylinder, {0, 0.5f, 0}, {0.5f, 1.0f, 0.5f}, Color::rgb(0xe53935)},
                             Part{Shape::Sphere, {0, 1.1f, 0}, {0.4f, 0.4f, 0.4f}, Color::rgb(0xffffff)}})},
                    {{{1, 0.97f, 0.9f, 1}, 0.4f}, {{1, 0.7f, 0.45f, 1}, 0.3f}, {{0.55f, 0.65f, 1, 1}, 0.18f}},
                    0});
}

void buildCSGame2(Engine& e) {
    // A desert bridge over a canyon floor with cacti and mesas; 5000 points win the run.
    const Color cactus = Color::rgb(0x558b2f), mesa = Color::rgb(0xbf6f3f);
    // The floor is deeper here, at -6, so even the mesas, 5 high, stop 1 below the road and do not
    // hide it. The last value is the winning score: 5000 equals fifty coins at 100 each, or
    // seventeen gems at 300.
    buildZigzag(e, {Color::rgb(0xf4c68a),
                    Color::rgb(0xd9a066),
                    -6,
                    Color::rgb(0x6d4c41),
                    Color::rgb(0x8d6e63),
                    Color::rgb(0xffe082),
                    {detail({Part{Shape::Cylinder, {0, 1.5f, 0}, {0.6f, 3, 0.6f}, cactus},
                             Part{Shape::Cylinder, {0.5f, 1.8f, 0}, {0.35f, 1.2f, 0.35f}, cactus}}),
                     detail({Part{Shape::Box, {0, 2.5f, 0}, {3, 5, 2.5f}, mesa}}),
                     detail({Part{Shape::Sphere, {0, 0.4f, 0}, {1.2f, 0.8f, 1.0f}, Color::rgb(0xa1887f)}})},
                    {{{1, 0.95f, 0.85f, 1}, 0.45f}, {{1, 0.6f, 0.35f, 1}, 0.3f}, {{0.5f, 0.55f, 0.9f, 1}, 0.15f}},
                    5000});
}

}  // namespace cs::scenes
