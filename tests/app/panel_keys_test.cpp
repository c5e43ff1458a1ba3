// The parking level and the mini games by keys alone: every panel a player meets there (pause,
// level complete, the chase's start screen and shop, game over) is worked with Enter, Escape,
// the arrows and Tab as the runner's `key:` actions press them, each only once the focus (or
// the back key) shows on the button a player would want. The driving goes through the bot's
// axes, which is what the arrow keys hold.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bot_controls.h"
#include "game/modes/parking_manager.h"
#include "game/modes/zigzag_game_controller.h"
#include "mode_bots.h"
#include "parking_pilot.h"
#include "services/vehicle_controller.h"
#include "session.h"

namespace cs::app {
namespace {

RunOptions optionsFor(const BotRun& run) {
    RunOptions o;
    o.seed = 7;
    prepareRun(o, run);
    return o;
}

class PanelKeys : public ::testing::Test {
protected:
    void start(const BotRun& run) {
        session = std::make_unique<Session>(optionsFor(run));
        session->begin();
        session->step();
    }
    Engine& e() { return session->engine(); }
    void key(const std::string& name) {
        session->apply({session->realTime(), "key", name, 0, "key:" + name});
        // The press lands in this frame; the focus of what it opened is laid out in the next.
        session->step();
        session->step();
    }
    static std::string nameOf(const Button* b) { return b ? b->object().name() : std::string(); }
    std::string focused() { return nameOf(e().ui().focused()); }
    std::string back() { return nameOf(e().ui().backButton()); }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, double within, const char* what) {
        const double until = session->realTime() + within;
        while (!done() && session->realTime() < until) session->step();
        if (done()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << what << " within " << within << " s in " << e().activeScene()
                                             << " (focus '" << focused() << "', back '" << back() << "')";
    }
    // Waits until Enter would press `button`, then presses Enter.
    ::testing::AssertionResult enterOn(const std::string& button, double within = 15) {
        if (auto r = waitFor([&] { return focused() == button; }, within, button.c_str()); !r) return r;
        key("Return");
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult escapeOn(const std::string& button, double within = 15) {
        if (auto r = waitFor([&] { return back() == button; }, within, button.c_str()); !r) return r;
        key("Escape");
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult shows(const char* name, double within = 15) {
        return waitFor([&] { return bot::shown(e(), name); }, within, name);
    }
    ::testing::AssertionResult inScene(const char* scene, double within = 30) {
        return waitFor([&] { return e().activeScene() == scene; }, within, scene);
    }

    std::unique_ptr<Session> session;
};

TEST_F(PanelKeys, ParkingLevelOnePausedResumedParkedAndOnToTheNextThenRetriedAndHome) {
    BotRun run;
    run.mode = BotMode::Parking;
    run.parkingLevel = 1;
    start(run);
    // In play no button holds the focus (the arrows drive); Escape pauses and Enter resumes.
    EXPECT_EQ(focused(), "");
    ASSERT_TRUE(escapeOn("pause_btn"));
    ASSERT_TRUE(shows("pausePanel"));
    EXPECT_EQ(back(), "resume_btn");
    ASSERT_TRUE(enterOn("resume_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pausePanel"); }, 15, "pause panel gone"));
    // Pad Start pauses as Escape does, and B closes the pause panel again.
    ASSERT_TRUE(waitFor([&] { return back() == "pause_btn"; }, 15, "pause_btn"));
    key("PadStart");
    ASSERT_TRUE(shows("pausePanel"));
    ASSERT_TRUE(waitFor([&] { return back() == "resume_btn"; }, 5, "resume_btn as back"));
    key("PadB");
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pausePanel"); }, 15, "pause panel gone"));

    ParkingPilot pilot(parkingRoute(scenes::parkingLayouts()[0]));
    ASSERT_TRUE(waitFor(
        [&] {
            if (bot::shown(e(), "levelCompletePanel")) return true;
            Object* truck = e().world().find("player");
            const VehicleController* vc = truck ? truck->get<VehicleController>() : nullptr;
            if (truck && vc && vc->enabled()) pilot.drive(e(), *truck, vc->speedKmh());
            return false;
        },
        120, "level complete"));
    bot::releaseAxes(e());
    EXPECT_EQ(e().state().getInt("TotalCash", 0), 200);
    ASSERT_TRUE(enterOn("close_btn"));
    ASSERT_TRUE(shows("next_page"));
    ASSERT_TRUE(waitFor([&] { return back() == "home_btn"; }, 5, "home_btn as back"));
    ASSERT_TRUE(enterOn("next_btn"));
    ASSERT_TRUE(waitFor([&] { return e().state().getInt("parkingLevel", 0) == 1 && bot::shown(e(), "pause_btn"); }, 30,
                        "level 2 in play"));

    // Level 2: pause, then down and right to RETRY, which plays the level again.
    ASSERT_TRUE(escapeOn("pause_btn"));
    ASSERT_TRUE(waitFor([&] { return focused() == "resume_btn"; }, 5, "resume_btn"));
    key("Down");
    EXPECT_EQ(focused(), "home_btn");
    key("Right");
    ASSERT_EQ(focused(), "restart_btn");
    key("Return");
    ASSERT_TRUE(shows("loadingPanel"));
    ASSERT_TRUE(
        waitFor([&] { return !bot::shown(e(), "loadingPanel") && bot::shown(e(), "pause_btn"); }, 30, "level 2 again"));
    EXPECT_EQ(e().state().getInt("parkingLevel", 0), 1);
    // And HOME by Tab from the pause panel.
    ASSERT_TRUE(escapeOn("pause_btn"));
    ASSERT_TRUE(waitFor([&] { return focused() == "resume_btn"; }, 5, "resume_btn"));
    while (focused() != "home_btn" && session->realTime() < 600) key("Tab");
    ASSERT_TRUE(enterOn("home_btn"));
    ASSERT_TRUE(inScene("Main_menu screen"));
}

// The steering's key badges show while the arrows and A/D drive, and go under a panel that took
// the keys: the pause panel dims the HUD, and its badges must not show through.
TEST_F(PanelKeys, HeldControlsShowTheirKeysOnlyWhileTheirPanelHasTheKeys) {
    BotRun run;
    run.mode = BotMode::Parking;
    run.parkingLevel = 1;
    start(run);
    const auto hint = [&](const char* name) {
        const Object* o = e().world().find(name);
        return o ? e().ui().keyHint(*o) : std::string("(not shown)");
    };
    ASSERT_TRUE(waitFor([&] { return back() == "pause_btn"; }, 5, "pause_btn as back"));
    EXPECT_EQ(hint("steer_left_btn"), "A");
    EXPECT_EQ(hint("steer_right_btn"), "D");
    EXPECT_EQ(hint("pause_btn"), "Esc");
    ASSERT_TRUE(escapeOn("pause_btn"));
    ASSERT_TRUE(shows("pausePanel"));
    EXPECT_EQ(hint("steer_left_btn"), "");
    EXPECT_EQ(hint("steer_right_btn"), "");
    EXPECT_EQ(hint("accelerate_btn"), "");
    EXPECT_EQ(hint("pause_btn"), "");
    EXPECT_EQ(hint("resume_btn"), "Enter");
    ASSERT_TRUE(enterOn("resume_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pausePanel"); }, 15, "pause panel gone"));
    EXPECT_TRUE(waitFor([&] { return hint("steer_left_btn") == "A"; }, 0.1, "the A badge back"));
}

// The lost level and the last level's end: Enter plays again or goes home, Escape goes home.
TEST_F(PanelKeys, ParkingFailAndFinalPanelsTakeEnterAndEscape) {
    struct Case {
        int level;  // the button's number
        bool fail;
        const char* panel;
        const char* enter;
    };
    for (const Case c :
         {Case{1, true, "levelFailPanel", "restart_btn"}, Case{20, false, "FinalCompletePanel", "home_btn"}}) {
        SCOPED_TRACE(c.panel);
        BotRun run;
        run.mode = BotMode::Parking;
        run.parkingLevel = c.level;
        start(run);
        ParkingManager& pm = *ParkingManager::instance.get();
        c.fail ? pm.LevelFail() : pm.LevelComplete();
        ASSERT_TRUE(shows(c.panel));
        ASSERT_TRUE(waitFor([&] { return focused() == c.enter; }, 5, c.enter));
        EXPECT_EQ(back(), "home_btn");
    }
    // The failed level again by Enter.
    BotRun run;
    run.mode = BotMode::Parking;
    start(run);
    ParkingManager::instance.get()->LevelFail();
    ASSERT_TRUE(enterOn("restart_btn"));
    ASSERT_TRUE(shows("loadingPanel"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "levelFailPanel") && bot::shown(e(), "pause_btn"); }, 30,
                        "the level again"));
    EXPECT_EQ(e().sceneHistory().size(), 2u) << "RETRY loads the scene afresh";
}

TEST_F(PanelKeys, ChaseStartScreenShopPauseAndGameOverByKeys) {
    BotRun run;
    run.mode = BotMode::Chase;
    run.scene = "CarChaseGame";
    start(run);
    EXPECT_EQ(focused(), "StartGame_btn");
    EXPECT_EQ(back(), "Homebtn_btn");
    // Down to the shop; it opens on DRIVE (the free car), Escape closes it.
    key("Down");
    ASSERT_EQ(focused(), "openShop_btn");
    key("Return");
    ASSERT_TRUE(shows("shopMenu"));
    EXPECT_EQ(focused(), "selectItem_btn");
    ASSERT_TRUE(escapeOn("closeShop_btn"));
    ASSERT_FALSE(bot::shown(e(), "shopMenu"));
    EXPECT_EQ(focused(), "openShop_btn") << "back on the button that opened the shop";
    key("Up");
    ASSERT_TRUE(enterOn("StartGame_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "startCanvas"); }, 5, "the run"));
    EXPECT_EQ(focused(), "") << "in play the arrows steer; no button holds the focus";

    // Escape pauses and resumes; Enter resumes too.
    ASSERT_TRUE(escapeOn("Pause_btn"));
    ASSERT_TRUE(shows("pauseCanvas"));
    EXPECT_EQ(e().clock().timeScale(), 0);
    ASSERT_TRUE(escapeOn("Unpause_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pauseCanvas"); }, 5, "resumed"));
    ASSERT_TRUE(escapeOn("Pause_btn"));
    ASSERT_TRUE(enterOn("Unpause_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pauseCanvas"); }, 5, "resumed"));

    // Left alone the car is caught; RETRY has the focus, HOME the back key.
    ASSERT_TRUE(shows("gameOverCanvas", 600));
    ASSERT_TRUE(waitFor([&] { return focused() == "Restart_btn"; }, 5, "Restart_btn"));
    EXPECT_EQ(back(), "Homebtn_btn");
    key("Return");
    ASSERT_TRUE(shows("startCanvas"));
    EXPECT_FALSE(bot::shown(e(), "gameOverCanvas")) << "RETRY loads the scene afresh";
    ASSERT_TRUE(escapeOn("Homebtn_btn"));
    ASSERT_TRUE(inScene("Main_menu screen"));
}

TEST_F(PanelKeys, ZigzagTurnsOnEnterPausesAndOpensTheShopAndLeavesAfterGameOverByKeys) {
    BotRun run;
    run.mode = BotMode::Zigzag;
    run.scene = "CS_Game";
    start(run);
    const auto turns = [&] {
        return e().world().find("ZIRGameController")->get<ZIRGameController>()->turnDirectionIndex;
    };
    EXPECT_EQ(focused(), "");
    EXPECT_EQ(back(), "Pause_btn");
    const auto before = turns();
    key("Return");
    EXPECT_NE(turns(), before) << "Enter turns the van in play";

    ASSERT_TRUE(escapeOn("Pause_btn"));
    ASSERT_TRUE(shows("pauseCanvas"));
    ASSERT_TRUE(waitFor([&] { return focused() == "Unpause_btn"; }, 5, "Unpause_btn"));
    const auto paused = turns();
    key("Down");
    key("Down");
    ASSERT_EQ(focused(), "openShop_btn");
    EXPECT_EQ(turns(), paused) << "Enter on a panel never turns the van";
    key("Return");
    ASSERT_TRUE(shows("vehicleShop"));
    EXPECT_EQ(focused(), "itemButton[0]");
    ASSERT_TRUE(escapeOn("closeShop_btn"));
    EXPECT_EQ(focused(), "openShop_btn") << "back from the shop on the button that opened it";
    ASSERT_TRUE(escapeOn("Unpause_btn"));
    ASSERT_TRUE(waitFor([&] { return !bot::shown(e(), "pauseCanvas"); }, 5, "resumed"));

    // Left alone the van runs off the road; RETRY has the focus, HOME the back key.
    ASSERT_TRUE(shows("gameOverCanvas", 120));
    ASSERT_TRUE(waitFor([&] { return focused() == "Restart_btn"; }, 5, "Restart_btn"));
    key("Right");
    ASSERT_EQ(focused(), "openShop_btn");
    key("Return");
    ASSERT_TRUE(shows("vehicleShop"));
    ASSERT_TRUE(escapeOn("closeShop_btn"));
    EXPECT_EQ(focused(), "openShop_btn") << "back from the shop on VANS, not on RETRY";
    ASSERT_TRUE(escapeOn("MainMenu_btn"));
    ASSERT_TRUE(inScene("Loading"));
}

}  // namespace
}  // namespace cs::app
