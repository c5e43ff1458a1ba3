/*
 * Builds the two opening scenes from kit widgets. Both builders add the sound services, put a
 * controller on a root of its own, and draw the same backdrop and title before their own content.
 * On the consent screen the buttons call back into the controller, while the splash controller is
 * only handed the label for its loading messages.
 */
#include "scenes/boot_scenes.h"

#include "game/core/sound_services.h"
#include "game/menus/gdpr.h"
#include "game/menus/splash_manager.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

using kit::Place;

namespace {

const Color kBackdrop = Color::rgb(0x14324a);
const Color kCard{0.05f, 0.08f, 0.12f, 0.94f};
const Color kTitle = Color::rgb(0xffd54f);

// The game's name over a road stripe, shared by both boot screens.
void brand(Engine& e, Object& canvas, float y) {
    // Both lines hang from the same anchor y, with the subtitle 78 lower, so moving y moves them
    // together.
    kit::label(e, "game_title", &canvas, {{0.5f, y}, {900, 110}}, "CURBSIDE", 96, kTitle);
    kit::label(e, "game_subtitle", &canvas, {{0.5f, y}, {900, 50}, {0, 78}}, "City Garbage Truck", 36);
}

}  // namespace

void buildGDPR(Engine& e) {
    addSoundServices(e);
    Object& root = kit::group(e, "GDPR");
    auto& gdpr = root.add<GDPR>();

    Object& c = kit::canvas(e, "Canvas");
    kit::panel(e, "background", &c, kit::kFill, kBackdrop);
    brand(e, c, 0.13f);

    // Hidden until the scene start knows the question is still open.
    Object& panel = kit::panel(e, "mainPanel", &c, {{0.5f, 0.62f}, {860, 420}}, kCard);
    // Only the panel is switched off. The GDPR component sits on a separate root, so it stays
    // active and can reach the panel through mainPanel.
    panel.setActive(false);
    kit::label(e, "consent_title", &panel, {{0.5f, 0}, {800, 64}, {0, 24}, {0.5f, 0}}, "Your privacy matters", 42,
               kTitle);
    kit::label(e, "consent_text", &panel, {{0.5f, 0.38f}, {780, 150}},
               "We use your data to show ads that suit you and to make the game better.\n"
               "Do you accept our privacy terms?",
               28);
    // ACCEPT and NO, THANKS are 300 wide and centred 170 to either side, which leaves 40 between
    // them. They end 110 above the panel's bottom, clear of the policy button, whose top is at 28
    // + 56 = 84.
    kit::button(e, "onYesClick_btn", &panel, {{0.5f, 1}, {300, 84}, {-170, -110}, {0.5f, 1}}, "ACCEPT",
                [&gdpr] { gdpr.onYesClick(); });
    kit::button(
        e, "onNoClick_btn", &panel, {{0.5f, 1}, {300, 84}, {170, -110}, {0.5f, 1}}, "NO, THANKS",
        [&gdpr] { gdpr.onNoClick(); }, Color::rgb(0x8e3b3b));
    kit::button(
        e, "onPLClick_btn", &panel, {{0.5f, 1}, {360, 56}, {0, -28}, {0.5f, 1}}, "Read the privacy policy",
        [&gdpr] { gdpr.onPLClick(); }, Color::rgb(0x37474f));
    kit::keys(panel, {"onYesClick_btn"});
    gdpr.mainPanel = &panel;
}

void buildSplash(Engine& e) {
    addSoundServices(e);
    Object& root = kit::group(e, "SplashManager");
    auto& splash = root.add<SplashManager>();

    Object& c = kit::canvas(e, "Canvas");
    kit::panel(e, "background", &c, kit::kFill, kBackdrop);
    brand(e, c, 0.3f);
    // A garbage truck drawn in blocks above the loading line.
    Object& truck = kit::uiNode(e, "splash_truck", &c, {{0.5f, 0.62f}, {360, 150}});
    kit::image(e, "truck_body", &truck, {{0, 0.5f}, {240, 110}, {0, -10}, {0, 0.5f}}, Color::rgb(0xf2a900));
    kit::image(e, "truck_cab", &truck, {{1, 0.5f}, {110, 90}, {0, 0}, {1, 0.5f}}, Color::rgb(0xe08e00));
    kit::image(e, "truck_window", &truck, {{1, 0.5f}, {60, 40}, {-20, -10}, {1, 0.5f}}, Color::rgb(0x9fd3f0));
    kit::image(e, "truck_wheel_back", &truck, {{0.2f, 1}, {56, 56}}, Color::rgb(0x222222));
    kit::image(e, "truck_wheel_front", &truck, {{0.8f, 1}, {56, 56}}, Color::rgb(0x222222));
    // The stripe's top edge is 110 - 6 = 104 below the truck's centre, just under the wheels,
    // which reach 75 + 28 = 103.
    kit::image(e, "road", &c, {{0.5f, 0.62f}, {kCanvasWidth, 12}, {0, 110}, {0.5f, 0.5f}, {true, false}}, Color::rgb(0x3b3f45));

    splash.LoadingText = kit::label(e, "LoadingText", &c, {{0.5f, 0.88f}, {900, 60}}, "", 36).get<Label>();
}

}  // namespace cs::scenes
