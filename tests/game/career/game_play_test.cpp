// The career and free-mode scene, headless on the real scene builder.
#include <climits>
#include <cmath>

#include "game/career/play_ui.h"
#include "game/core/saved_keys.h"
#include "support/play_fixture.h"

namespace cs::test {

class GamePlayTest : public PlayTest {
protected:
    std::string text(const std::string& name) { return need(name).get<Label>()->text(); }
    GameManager& gm() { return *GameManager::Instance.get(); }
    // Waits for the instruction to finish typing and presses OK.
    void pressOk() {
        // Gives up after 60 * 20 = 1200 frames, which is 20 s. If the button has not appeared by
        // then, the click below fails the test instead of the loop hanging.
        for (int i = 0; i < 60 * 20 && !isShown("ok_btn"); ++i) frames(1);
        ASSERT_TRUE(click("ok_btn"));
    }
};

TEST_F(GamePlayTest, CareerLevelsSetThemselvesUpFromTheTable) {
    struct Case {
        int level;
        float target;
        float time;
        const char* weight;
        const char* levelText;
        const char* clock;  // before OK starts the countdown
    };
    // The clock column is the time column as minutes and seconds: 480 s reads 08:00 and 1800 s
    // reads 30:00. The weight column is "0/" followed by the target.
    const Case cases[] = {{2, 1000, 480, "0/1000", "02", "08:00"},
                          {5, 1800, 900, "0/1800", "05", "15:00"},
                          {6, 1950, 900, "0/1950", "06", "15:00"},
                          {15, 300, 900, "0/300", "15", "15:00"},
                          {30, 5000, 1800, "0/5000", "30", "30:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(2, c.level);
        EXPECT_EQ(GameManager::i_totalWeight, c.target);
        EXPECT_EQ(GameManager::i_time, c.time);
        EXPECT_EQ(GameManager::i_score, 500);
        EXPECT_EQ(text("weightText"), c.weight);
        EXPECT_EQ(text("t_level"), c.levelText);
        EXPECT_EQ(text("t_time"), c.clock);
        EXPECT_TRUE(isShown("vehicle[0]"));
        EXPECT_FALSE(isShown("vehicle[1]"));
        EXPECT_TRUE(isShown("time_bar"));
        EXPECT_TRUE(isShown("weightBar"));
        EXPECT_TRUE(isShown("mode_2_levels[" + std::to_string(c.level - 1) + "]"));
        EXPECT_FALSE(isShown("mode_2_levels[0]") && c.level != 1);
        // Adding 2 to the pointer skips the "0/" of the weight text, so "0/1000" gives "1000" for
        // the sentence.
        EXPECT_EQ(gm().str, "You have to collet total " + std::string(c.weight + 2) + " kg Garbage from the city");
        const glm::vec3 truckAt = obj("vehicle[0]")->position();
        // Truck positions start at level 2, hence level - 2, while the level objects above use
        // level - 1. Level 5 therefore pairs mode_2_levels[4] with mode_2_vehicle_position[3].
        const glm::vec3 poseAt = obj("mode_2_vehicle_position[" + std::to_string(c.level - 2) + "]")->position();
        EXPECT_LT(glm::distance(truckAt, poseAt), 1e-4f);
        EXPECT_FALSE(GameManager::is_time);
    }
    // The loop ended on level 30, so the label is empty here. Level 2 is then started again to see
    // the text set.
    EXPECT_EQ(text("t_tautorail"), "") << "only level 2 sets the joystick tutorial";
    start(2, 2);
    EXPECT_EQ(text("t_tautorail"), "You have to reach at check point using joystick");
}

TEST_F(GamePlayTest, CargoLevelShowsNoWeightPanelAndNoGarbageTruck) {
    start(2, 1);
    EXPECT_EQ(GameManager::i_time, 180);
    EXPECT_TRUE(isShown("cargoTruck"));
    EXPECT_FALSE(isShown("weightBar"));
    EXPECT_FALSE(isShown("vehicle[0]"));
    EXPECT_FALSE(isShown("allTrashBox"));
    EXPECT_EQ(gm().str, "There is a lot of garbage in city! Place garbage trash on the road side.");
    EXPECT_EQ(text("t_time"), "03:00");
    // The line typed under the mission tells this level's work, not the yard's.
    const std::string typed = need("Instruction").get<Instruction>()->textEntered;
    EXPECT_NE(typed.find("cargo truck"), std::string::npos) << typed;
    EXPECT_EQ(typed.find("yard"), std::string::npos) << typed;
    start(2, 2);
    EXPECT_NE(need("Instruction").get<Instruction>()->textEntered.find("yard"), std::string::npos);
}

TEST_F(GamePlayTest, InstructionTypesThenOkStartsTheCountdownWhichEndsTheLevel) {
    start(2, 5);
    const int len = static_cast<int>(gm().str.size());
    EXPECT_EQ(text("instruction_text"), gm().str.substr(0, 1));
    // Character k appears at (k - 1) * 0.05 s; OK 1 s after the last one.
    frames(3 * (len - 1) - 1);
    // At 60 frames a second, 0.05 s is 3 frames, so the last character is due on frame 3 * (len -
    // 1). This is one frame earlier, with one character still to come; for 10 characters that is
    // frame 26 of 27.
    EXPECT_EQ(text("instruction_text"), gm().str.substr(0, len - 1));
    frames(1);
    EXPECT_EQ(text("instruction_text"), gm().str);
    // 3 frames for the typing step after the last character, then 59 of the 60 that make up the 1
    // s wait. The button must still be hidden here and appear on the very next frame.
    frames(3 + 59);
    EXPECT_FALSE(isShown("ok_btn"));
    frames(1);
    EXPECT_TRUE(isShown("ok_btn"));

    ASSERT_TRUE(click("ok_btn"));
    EXPECT_TRUE(GameManager::is_time);
    EXPECT_FALSE(isShown("instructional_panel"));
    frames(1);
    // Level 5 starts at 900 s, and a single frame takes it just below that. The label drops the
    // fraction, so it goes from 15:00 to 14:59 at once.
    EXPECT_EQ(text("t_time"), "14:59");

    // Pause holds the clock; the countdown runs again under the resume cover.
    ASSERT_TRUE(click("pause_btn"));
    const float left = GameManager::i_time;
    seconds(20);
    EXPECT_EQ(GameManager::i_time, left);
    EXPECT_EQ(engine.audio().listenerVolume(), 0);
    ASSERT_TRUE(click("resume_btn"));
    EXPECT_TRUE(isShown("loading"));
    seconds(10);
    EXPECT_FALSE(isShown("pause_panel"));
    EXPECT_FALSE(isShown("loading"));
    // The countdown ran for all 10 s of the cover and not only once it was gone. The tolerance of
    // 0.05 s is three frames.
    EXPECT_NEAR(GameManager::i_time, left - 10, 0.05);

    // Run the clock down: the label reads 00:00 on the last frame, then the level is lost.
    GameManager::i_time = 0.01f;
    // 0.01 s is less than one frame of about 0.0167 s, so this frame uses up the time. The scene
    // changes only on the frame after, which leaves 00:00 visible for one frame.
    frames(1);
    EXPECT_EQ(text("t_time"), "00:00");
    EXPECT_EQ(engine.activeScene(), "Game_Play");
    frames(1);
    EXPECT_EQ(engine.activeScene(), "End level screen");
    EXPECT_FALSE(GameManager::is_complete);
}

TEST_F(GamePlayTest, FreeModeHasNoCountdown) {
    start(1, 7);
    EXPECT_FALSE(isShown("time_bar"));
    EXPECT_EQ(text("weightText"), "0/1500");
    EXPECT_EQ(text("t_level"), "--");
    EXPECT_EQ(GameManager::i_score, 0) << "free mode keeps whatever score the last level set";
    pressOk();
    EXPECT_FALSE(GameManager::is_time);
    EXPECT_TRUE(isShown("tautorial_bar"));
    // Level 7 was asked for, yet the truck stands at position 0 of the free mode.
    const glm::vec3 truckAt = obj("vehicle[0]")->position();
    EXPECT_LT(glm::distance(truckAt, obj("freeMode_vehicle_position[0]")->position()), 1e-4f);
}

TEST_F(GamePlayTest, PauseMenuLeavesAfterTenSeconds) {
    start(2, 3);
    pressOk();
    ASSERT_TRUE(click("pause_btn"));
    ASSERT_TRUE(click("retry_btn"));
    // Time has to run at normal speed again once a way out is chosen, with the 10 s wait still
    // ahead.
    EXPECT_EQ(engine.clock().timeScale(), 1);
    seconds(9.9);
    // Retry loads the same scene again, so its name cannot show the change. The length of the
    // scene history does: 1 after 9.9 s, 2 after 10.1 s.
    EXPECT_EQ(engine.sceneHistory().size(), 1u);
    seconds(0.2);
    ASSERT_EQ(engine.sceneHistory().size(), 2u);
    EXPECT_EQ(engine.activeScene(), "Game_Play");
    EXPECT_EQ(keys::SelectLevel.get(engine.state()), 3);
    pressOk();
    ASSERT_TRUE(click("pause_btn"));
    ASSERT_TRUE(click("menu_btn"));
    seconds(10.1);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    // The events of both visits to the scene are listed in order, as the reload does not clear
    // them. Each button press gives exactly one event.
    EXPECT_EQ(analytics.names(),
              (std::vector<std::string>{"gamePlay_pause", "pause_retry", "gamePlay_pause", "pause_home"}));
}

TEST_F(GamePlayTest, NoEventsWithoutNetworkButButtonsStillWork) {
    // Set before the scene starts, so that no part of the run has a network.
    engine.device().setReachability(Reachability::Offline);
    start(2, 3);
    pressOk();
    ASSERT_TRUE(click("pause_btn"));
    EXPECT_TRUE(isShown("pause_panel"));
    ASSERT_TRUE(click("resume_btn"));
    seconds(10.1);
    EXPECT_FALSE(isShown("pause_panel"));
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(GamePlayTest, CapacityPaintAndAssistsFromTheSavedState) {
    keys::SetTruck2CurrentCapacity.set(engine.state(), 3500.9f);
    keys::SelectCar2Color.set(engine.state(), 2);
    keys::SetABS.set(engine.state(), 1);
    keys::SetESP.set(engine.state(), 2);  // neither on nor off: left as the scene set it
    start(2, 4, 1);
    // The saved 3500.9 loses its fraction instead of being rounded up to 3501.
    EXPECT_EQ(gm().truckCapacity, 3500);
    auto* body = obj("car2_body[0]")->get<MeshRenderer>();
    EXPECT_EQ(body->materials.front()->name, "paint_teal");
    // The third argument of start chose vehicle 1, which is why the capacity and colour were saved
    // under the keys for the second truck and car.
    auto* controller = obj("vehicle[1]")->get<VehicleController>();
    EXPECT_TRUE(controller->antiLockBraking);
    EXPECT_FALSE(controller->stabilityControl);
    EXPECT_FALSE(controller->tractionControl);
    EXPECT_TRUE(isShown("vehicle[1]"));
}

TEST_F(GamePlayTest, OutOfRangeSavedValuesNeverBreakTheScene) {
    // The values lie on both sides of the usable range and at the limits of int, with 2 among them
    // as an ordinary one; 31 is one past the highest level in the table test above.
    const int bad[] = {INT_MIN, -1, 0, 2, 31, 99, INT_MAX};
    for (int v : bad) {
        SCOPED_TRACE(v);
        keys::SelectCar1Color.set(engine.state(), v);
        keys::SelectCar2Color.set(engine.state(), v);
        // The capacity is a float, so the two int limits are swapped for worse cases: a number far
        // too large for an int, and NaN, which compares false with everything.
        keys::SetTruck1CurrentCapacity.set(engine.state(), v == INT_MAX ? 1e30f : v == INT_MIN ? NAN : float(v));
        // The bad value is tried as mode, level and vehicle together first. Then the mode is held
        // at 2 and at 1, so that the bad level and vehicle also reach the setup of both real
        // modes.
        start(v == 2 ? 2 : v, v, v);
        seconds(0.5);
        start(2, v, v);
        seconds(0.5);
        start(1, v, v);
        seconds(0.5);
    }
    EXPECT_EQ(engine.activeScene(), "Game_Play");
}

}  // namespace cs::test

namespace cs::test {

// On foot the side steps have keys as the walking buttons do, and their buttons show them; on a
// pad the shoulders step, and there they move no focus (at the wheel they do).
TEST_F(GamePlayTest, TheSideStepKeysStepTheWalkerAsItsButtonsDo) {
    start(2, 3);
    pressOk();
    frames(30);
    EXPECT_EQ(engine.ui().keyHint(need("personButton[2]")), "C");
    EXPECT_EQ(engine.ui().keyHint(need("personButton[3]")), "Z");
    Object& walker = need("player");
    // The sign is the side to step to, 1 for right and -1 for left, so that one check serves all
    // four keys.
    for (const auto& [key, side] : {std::pair{"c", 1.f}, std::pair{"z", -1.f}, std::pair{"PadRightShoulder", 1.f},
                                    std::pair{"PadLeftShoulder", -1.f}}) {
        const glm::vec3 from = walker.position();
        // Position and right vector are read anew for each key and before it is pressed, since the
        // walker has moved since the last one and the step is measured from here.
        const glm::vec3 right = walker.right();
        const Button* focused = engine.ui().focused();
        engine.input().pressKey(key);
        seconds(0.5);
        engine.input().releaseKey(key);
        frames(10);
        const glm::vec3 step = walker.position() - from;
        // Multiplying by the sign makes a step to the expected side positive: a move of -0.5 along
        // the right vector with side -1 gives 0.5. A step the wrong way comes out negative and
        // fails.
        EXPECT_GT(side * glm::dot(step, right), 0.3f) << key;
        EXPECT_LT(std::fabs(glm::dot(step, walker.forward())), 0.2f) << key;
        EXPECT_EQ(engine.ui().focused(), focused) << key;
    }
    gm().changePersonToVehicleControl();
    frames(2);
    const Button* before = engine.ui().focused();
    engine.input().pressKey("PadRightShoulder");
    engine.input().releaseKey("PadRightShoulder");
    frames(1);
    EXPECT_NE(engine.ui().focused(), before) << "at the wheel RB moves the focus";
    // The check above would also pass if the focus had been lost altogether, so a button must
    // still hold it.
    EXPECT_NE(engine.ui().focused(), nullptr);
}

}  // namespace cs::test
