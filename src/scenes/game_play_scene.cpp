#include "scenes/game_play_scene.h"

#include <cmath>

#include "game/career/game_manager.h"
#include "game/career/play_ui.h"
#include "scenes/scene_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

struct Palette {
    MaterialPtr ground = makeMaterial("grass", Color::rgb(0x6fa85a));
    MaterialPtr road = makeMaterial("asphalt", Color::rgb(0x3b3f45));
    MaterialPtr building = makeMaterial("building", Color::rgb(0xd8c8a8));
    MaterialPtr buildingAlt = makeMaterial("building_alt", Color::rgb(0xa9b8c9));
    MaterialPtr yard = makeMaterial("yard", Color::rgb(0x8a7a62));
    MaterialPtr trashBin = makeMaterial("trash_bin", Color::rgb(0x2e7d32));
    MaterialPtr truckBody = makeMaterial("truck_body", Color::rgb(0xf2a900));
    MaterialPtr truckDark = makeMaterial("truck_dark", Color::rgb(0x333333));
    MaterialPtr cargo = makeMaterial("cargo_truck", Color::rgb(0x1e88e5));
    MaterialPtr skin = makeMaterial("worker", Color::rgb(0xff7043));
    MaterialPtr marker = makeMaterial("checkpoint", Color::rgb(0x42f5c8));
};

// Where the truck of career level n (2..30) starts: spread round the city's ring road.
glm::vec3 truckStart(int level) {
    const float a = static_cast<float>(level) * 0.7f;
    return {std::cos(a) * 60.f, 0.f, std::sin(a) * 60.f};
}

Object& truck(Engine& e, GameManager& gm, int i, Object* parent, const Palette& p) {
    Object& v = kit::group(e, indexed("vehicle", i), parent);
    v.setTag("Player");
    v.add<VehicleController>();
    Object& body = kit::box(e, indexed("body", i), &v, {0, 1.6f, -0.8f}, {2.4f, 2.4f, 5.2f}, p.truckBody);
    kit::box(e, indexed("cab", i), &v, {0, 1.4f, 2.6f}, {2.4f, 2.0f, 1.8f}, p.truckBody);
    for (int w = 0; w < 4; ++w)
        kit::solid(e, indexed("wheel", w), &v, Shape::Cylinder,
                   {w % 2 ? 1.2f : -1.2f, 0.5f, w < 2 ? 2.4f : -2.4f}, {1.0f, 0.4f, 1.0f}, p.truckDark);
    (i == 0 ? gm.car1_body : gm.car2_body).add(&body);

    Object& cam = kit::group(e, indexed("vehicleCamera", i), &v, {0, 5, -12});
    cam.add<Camera>().depth = 1;
    cam.setActive(false);
    Object& animCam = kit::group(e, indexed("vehicleAnimCamera", i), &v, {6, 5, 6}, -135);
    animCam.add<Camera>().depth = 2;
    animCam.setActive(false);
    Object& door = kit::box(e, indexed("vehicleBackDoor", i), &v, {0, 1.6f, -3.5f}, {2.4f, 2.4f, 0.2f}, p.truckDark);
    Object& waste = kit::box(e, indexed("vehicleStoneWaste", i), &v, {0, 0.6f, -4.2f}, {2, 1, 1.5f}, p.yard);
    waste.setActive(false);
    Object& hook = kit::box(e, indexed("vehicleHook", i), &v, {0, 1.2f, 3.8f}, {0.3f, 0.3f, 1.4f}, p.truckDark);
    Object& hanging = kit::box(e, indexed("vehicleTrash", i), &hook, {0, -0.6f, 0.8f}, {1, 1.2f, 1}, p.trashBin);
    hanging.setActive(false);
    Object& anim = kit::group(e, indexed("garbageThrowAnim", i), &v);
    anim.setActive(false);

    gm.vehicleCamera.add(&cam);
    gm.vehicleAnimCamera.add(&animCam);
    gm.vehicleBackDoor.add(&door);
    gm.vehicleStoneWaste.add(&waste);
    gm.vehicleHook.add(&hook);
    gm.vehicleTrash.add(&hanging);
    gm.garbageThrowAnim.add(&anim);
    RefList<Object>& stones = i == 0 ? gm.truck1_stone : gm.truck2_stone;
    for (int s = 0; s < 4; ++s) {
        Object& stone = kit::box(e, indexed(i == 0 ? "truck1_stone" : "truck2_stone", s), &v,
                                 {0, 0.9f + 0.45f * static_cast<float>(s), -0.8f}, {2.2f, 0.4f, 5.0f}, p.yard);
        stone.setActive(false);
        stones.add(&stone);
    }
    return v;
}

void buildWorld(Engine& e, GameManager& gm, const Palette& p) {
    Object& sun = kit::group(e, "Sun");
    sun.add<Sun>();

    Object& map = kit::group(e, "map");
    kit::box(e, "ground", &map, {0, -0.05f, 0}, {400, 0.1f, 400}, p.ground);
    kit::box(e, "road_ns", &map, {0, 0.01f, 0}, {10, 0.02f, 300}, p.road);
    kit::box(e, "road_ew", &map, {0, 0.01f, 0}, {300, 0.02f, 10}, p.road);
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 0.3927f;
        Object& seg = kit::box(e, indexed("ring_road", i), &map, {std::cos(a) * 60, 0.01f, std::sin(a) * 60},
                               {10, 0.02f, 26}, p.road);
        seg.setLocalEuler({0, -glm::degrees(a), 0});
    }
    for (int i = 0; i < 12; ++i) {
        const float x = (i % 4 - 1.5f) * 70.f;
        const float z = (i / 4 - 1.f) * 110.f + 20.f;
        kit::box(e, indexed("building", i), &map, {x + 22, 6 + (i % 3) * 3.f, z}, {16, 12 + (i % 3) * 6.f, 16},
                 i % 2 ? p.building : p.buildingAlt);
    }
    gm.map = &map;

    // The dumping yard with its drop points.
    Object& yard = kit::group(e, "dumping_yard", &map, {110, 0, -110});
    kit::box(e, "yard_floor", &yard, {0, 0.02f, 0}, {40, 0.04f, 40}, p.yard);
    for (int i = 0; i < 4; ++i) {
        Object& drop = kit::box(e, indexed("garbageDropPoints", i), &yard, {-15.f + 10.f * i, 0.05f, 12},
                                {6, 0.05f, 8}, p.marker);
        gm.garbageDropPoints.add(&drop);
    }

    Object& store = kit::group(e, "garbageStore");
    gm.garbageStore = &store;
    Object& boxes = kit::group(e, "allTrashBox");
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.5236f + 0.2f;
        kit::box(e, indexed("trash_box", i), &boxes, {std::cos(a) * 67, 0.7f, std::sin(a) * 67}, {1.2f, 1.4f, 1.2f},
                 p.trashBin)
            .setTag("Garbage");
    }
    gm.allTrashBox = &boxes;

    Object& levels = kit::group(e, "levels");
    for (int l = 1; l <= kCareerLevels; ++l) {
        Object& g = kit::group(e, indexed("mode_2_levels", l - 1), &levels);
        gm.mode_2_levels.add(&g);
    }
    Object& freeLevel = kit::group(e, "freeMode_level", &levels);
    freeLevel.setActive(false);
    gm.freeMode_level = &freeLevel;
    Object& resets = kit::group(e, "reset_points", &levels);
    for (int i = 0; i < 4; ++i)
        gm.mode_2_level3.add(&kit::marker(e, indexed("mode_2_level3", i), &resets, truckStart(2 + i * 7), 0));

    // Start poses.
    Object& poses = kit::group(e, "start_poses");
    for (int l = 1; l <= kCareerLevels; ++l) {
        const glm::vec3 t = l == 1 ? glm::vec3(-20, 0, 30) : truckStart(l);
        gm.player_poistion.add(&kit::marker(e, indexed("player_poistion", l - 1), &poses, t + glm::vec3(6, 0, 0), 0));
        if (l >= 2) gm.mode_2_vehicle_position.add(&kit::marker(e, indexed("mode_2_vehicle_position", l - 2), &poses, t, 0));
    }
    gm.freeMode_vehicle_position.add(&kit::marker(e, "freeMode_vehicle_position[0]", &poses, {0, 0, -30}, 0));
    gm.freeMode_player_position.add(&kit::marker(e, "freeMode_player_position[0]", &poses, {6, 0, -30}, 0));
    gm.cargoTruck_poistion.add(&kit::marker(e, "cargoTruck_poistion[0]", &poses, {-20, 0, 24}, 0));

    // Career level 1: the cargo truck and the five road-side stops.
    Object& cargo = kit::group(e, "cargoTruck");
    kit::box(e, "cargo_body", &cargo, {0, 1.5f, 0}, {2.4f, 2.2f, 6}, p.cargo);
    Object& cargoCam = kit::group(e, "cargoTruckCamera", &cargo, {0, 5, -12});
    cargoCam.add<Camera>().depth = 1;
    cargoCam.setActive(false);
    cargo.setActive(false);
    gm.cargoTruck = &cargo;
    gm.cargoTruckCamera = &cargoCam;
    Object& l1 = kit::group(e, "level1_stops");
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 stop{-6.f, 0, -40.f + 20.f * i};
        Object& cp = kit::box(e, indexed("l1_checkPoint", i), &l1, stop, {4, 0.1f, 4}, p.marker);
        Object& onRoad = kit::box(e, indexed("garbageTrashOnRoad", i), &l1, stop + glm::vec3(-3, 0.7f, 0),
                                  {1.2f, 1.4f, 1.2f}, p.trashBin);
        onRoad.setActive(false);
        Object& onTruck = kit::box(e, indexed("garbageTrashOnTruck", i), &cargo,
                                   {0, 3.f, -2.f + 1.f * i}, {0.8f, 0.9f, 0.8f}, p.trashBin);
        gm.l1_checkPoint.add(&cp);
        gm.garbageTrashOnRoad.add(&onRoad);
        gm.garbageTrashOnTruck.add(&onTruck);
    }

    Object& trucks = kit::group(e, "trucks");
    for (int i = 0; i < 2; ++i) gm.vehicle.add(&truck(e, gm, i, &trucks, p));

    gm.car1_mat = {makeMaterial("paint_yellow", Color::rgb(0xf2a900)), makeMaterial("paint_green", Color::rgb(0x2e9e48)),
                   makeMaterial("paint_blue", Color::rgb(0x1f6fd1)), makeMaterial("paint_red", Color::rgb(0xc62828))};
    gm.car2_mat = {makeMaterial("paint_white", Color::rgb(0xeeeeee)), makeMaterial("paint_orange", Color::rgb(0xef6c00)),
                   makeMaterial("paint_teal", Color::rgb(0x00897b)), makeMaterial("paint_purple", Color::rgb(0x6a1b9a))};

    Object& player = kit::group(e, "player");
    player.setTag("Player");
    kit::solid(e, "player_body", &player, Shape::Capsule, {0, 0.9f, 0}, {0.7f, 1.8f, 0.7f}, p.skin);
    Object& playerCam = kit::group(e, "player_camera", &player, {0, 2.5f, -5});
    playerCam.add<Camera>().depth = 0;
    gm.player = &player;
    gm.player_camera = &playerCam;
}

void buildHud(Engine& e, GameManager& gm, playUI& ui) {
    Object& c = kit::canvas(e, "Canvas");
    const Color dark{0.05f, 0.07f, 0.1f, 0.72f};

    Object& coins = kit::panel(e, "coin_panel", &c, {{0, 0}, {220, 56}, {16, 16}, {0, 0}}, dark);
    gm.CoinText = kit::label(e, "CoinText", &coins, {{0.5f, 0.5f}, {200, 48}}, "0", 30, Color::rgb(0xffd54f))
                      .get<Label>();
    Object& levelPanel = kit::panel(e, "level_panel", &c, {{0, 0}, {220, 48}, {16, 80}, {0, 0}}, dark);
    ui.t_level = kit::label(e, "t_level", &levelPanel, {{0.5f, 0.5f}, {200, 44}}, "", 28).get<Label>();
    kit::button(e, "pause_btn", &c, {{0, 1}, {96, 64}, {16, -16}, {0, 1}}, "II", [&ui] { ui.pause(); },
                Color::rgb(0x455a64));

    Object& timeBar = kit::panel(e, "time_bar", &c, {{0.5f, 0}, {200, 60}, {0, 16}, {0.5f, 0}}, dark);
    kit::label(e, "t_time", &timeBar, {{0.5f, 0.5f}, {190, 56}}, "00:00", 38);
    timeBar.setActive(false);
    gm.time_bar = &timeBar;

    Object& weightBar = kit::panel(e, "weightBar", &c, {{0, 0}, {220, 56}, {16, 136}, {0, 0}}, dark);
    gm.weightText = &kit::label(e, "weightText", &weightBar, {{0.5f, 0.5f}, {210, 50}}, "0/0", 30);
    gm.weightBar = &weightBar;

    Object& adload = kit::panel(e, "Adload", &c, {{0.5f, 0.3f}, {460, 64}}, dark);
    adload.add<Label>("Ad is loading in .... 3").fontSize = 30;
    adload.setActive(false);
    gm.Adload = &adload;

    Object& tutorial = kit::panel(e, "tautorial_bar", &c, {{0.5f, 1}, {760, 60}, {0, -120}, {0.5f, 1}}, dark);
    gm.t_tautorail = &kit::label(e, "t_tautorail", &tutorial, {{0.5f, 0.5f}, {740, 56}}, "", 26);
    tutorial.setActive(false);
    gm.tautorial_bar = &tutorial;

    Object& slowDown = kit::label(e, "slowDownText", &c, {{0.5f, 0.22f}, {600, 50}}, "Slow down!", 34,
                                  Color::rgb(0xff5252));
    slowDown.setActive(false);
    gm.slowDownText = &slowDown;

    Object& notice = kit::panel(e, "Reward_Not", &c, {{0.5f, 0.45f}, {520, 80}}, dark);
    kit::label(e, "Reward_Not_text", &notice, {{0.5f, 0.5f}, {500, 70}}, "Video not available", 30);
    notice.setActive(false);
    gm.Reward_Not = &notice;

    // Truck work buttons and sliders, shown by the pickup and unloading controls.
    auto workButton = [&](const char* name, const char* caption, float y) -> Object& {
        Object& b = kit::button(e, name, &c, {{1, 0.5f}, {200, 64}, {-24, y}, {1, 0.5f}}, caption, nullptr);
        b.setActive(false);
        return b;
    };
    gm.DumberAttactButton = &workButton("DumberAttactButton", "Attach", -120);
    gm.DumberDoorOpenButton = &workButton("DumberDoorOpenButton", "Open", -40);
    gm.DumberDoorCloseButton = &workButton("DumberDoorCloseButton", "Close", 40);
    gm.DumberDeAttactButton = &workButton("DumberDeAttactButton", "De-Attach", 120);
    Object& hookSlider = kit::slider(e, "hookSlider", &c, {{1, 0.5f}, {48, 300}, {-250, 0}, {1, 0.5f}}, 0, 1, nullptr);
    hookSlider.setActive(false);
    gm.hookSlider = &hookSlider;
    Object& dropSlider = kit::slider(e, "slider", &c, {{1, 0.5f}, {48, 300}, {-250, 0}, {1, 0.5f}}, 0, 1, nullptr);
    dropSlider.setActive(false);
    gm.slider = &dropSlider;
    Object& press = kit::button(e, "pressBtn", &c, {{1, 1}, {220, 72}, {-24, -120}, {1, 1}}, "Place", nullptr);
    press.setActive(false);
    gm.pressBtn = &press;

    // On-screen controls: on foot, and at the wheel.
    const char* personControls[] = {"person_forward", "person_back", "person_left", "person_right", "person_enter"};
    for (int i = 0; i < 5; ++i) {
        Object& b = kit::button(e, indexed("personButton", i), &c,
                                {{0, 1}, {96, 96}, {140.f + 104.f * (i % 3), -24.f - 104.f * (i / 3)}, {0, 1}},
                                personControls[i], nullptr, Color::rgb(0x37474f, 0.8f));
        gm.personButton.add(&b);
    }
    const char* vehicleControls[] = {"accelerate", "brake", "left", "right", "exit"};
    for (int i = 0; i < 5; ++i) {
        Object& b = kit::button(e, indexed("vehicleButton", i), &c,
                                {{i < 2 ? 1.f : 0.f, 1}, {110, 110}, {i < 2 ? -24.f - 120.f * i : 24.f + 120.f * (i - 2), -24},
                                 {i < 2 ? 1.f : 0.f, 1}},
                                vehicleControls[i], nullptr, Color::rgb(0x37474f, 0.8f));
        gm.vehicleButton.add(&b);
    }

    for (int i = 0; i < 3; ++i) {
        auto reward = [&](RefList<Object>& list, const std::string& field) {
            Object& r = kit::image(e, indexed(field, i), &c, {{0.9f, 0.2f + 0.1f * i}, {64, 64}}, Color::rgb(0xffca28));
            r.setActive(false);
            list.add(&r);
        };
        reward(gm.Reward_Items, "Reward_Items");
        reward(gm.Reward_Items_truck, "Reward_Items_truck");
        reward(gm.Reward_Items_truck2, "Reward_Items_truck2");
    }

    // The instruction panel and its OK button.
    Object& instr = kit::panel(e, "instructional_panel", &c, {{0.5f, 0.5f}, {760, 320}}, Color{0.06f, 0.09f, 0.14f, 0.9f});
    kit::label(e, "instruction_title", &instr, {{0.5f, 0}, {700, 60}, {0, 20}, {0.5f, 0}}, "Mission", 36,
               Color::rgb(0xffd54f));
    kit::label(e, "instruction_text", &instr, {{0.5f, 0.45f}, {700, 140}}, "", 30);
    Object& ok = kit::button(e, "ok_btn", &instr, {{0.5f, 1}, {200, 64}, {0, -24}, {0.5f, 1}}, "OK",
                             [&ui] { ui.press_ok(); });
    ok.setActive(false);
    gm.ok_btn = &ok;
    ui.instructional_panel = &instr;

    // The pause menu and the loading cover above everything.
    Object& pause = kit::panel(e, "pause_panel", &c, {{0.5f, 0.5f}, {520, 420}}, Color{0.06f, 0.09f, 0.14f, 0.92f});
    kit::label(e, "pause_title", &pause, {{0.5f, 0}, {480, 70}, {0, 20}, {0.5f, 0}}, "Paused", 40);
    kit::button(e, "resume_btn", &pause, {{0.5f, 0.4f}, {300, 70}}, "Resume", [&ui] { ui.resume(); });
    kit::button(e, "retry_btn", &pause, {{0.5f, 0.6f}, {300, 70}}, "Retry", [&ui] { ui.retry(); });
    kit::button(e, "menu_btn", &pause, {{0.5f, 0.8f}, {300, 70}}, "Home", [&ui] { ui.menu(); });
    ui.pause_panel = &pause;

    Object& loading = kit::panel(e, "loading", &c, {{0.5f, 0.5f}, {kCanvasWidth, kCanvasHeight}},
                                 Color{0.03f, 0.04f, 0.06f, 1});
    loading.get<UiRect>()->layer = 10;
    auto& typing = kit::label(e, "loading_text", &loading, {{0.5f, 0.5f}, {600, 80}}, "", 44).add<Instruction>();
    typing.textEntered = "Loading...";
    typing.charPrintDelay = 0.12f;
    ui.loading = &loading;
}

}  // namespace

void buildGamePlay(Engine& e) {
    const Palette palette;
    Object& root = kit::group(e, "GameManager");
    auto& gm = root.add<GameManager>();
    auto& ui = root.add<playUI>();
    buildWorld(e, gm, palette);
    buildHud(e, gm, ui);
}

}  // namespace cs::scenes
