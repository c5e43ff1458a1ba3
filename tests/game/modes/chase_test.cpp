// The chase mini game on its real scenes: the run, its score, pause, game over, the shop and the
// kit's contacts through the physics layer.
#include <set>

#include "game/core/saved_keys.h"
#include "game/modes/chase_game_controller.h"
#include "services/chase_kit.h"
#include "services/kit_support.h"
#include "support/flow_fixture.h"

namespace cs::test {

// Runs the real chase scenes frame by frame, sixty frames to the second. The controller and the
// car are looked up again at each use, because a scene load replaces the controller and the car
// exists just during a run: car() is null before the start and after the wreck.
class ChaseTest : public FlowTest {
protected:
    // Loads the scene with nothing spawned, so the score and health move only as a test says.
    void startQuiet(const std::string& scene = "CarChaseGame") {
        start(scene);
        // Emptied after the load and before the run begins, while the spawner has had no run to
        // fill. The spawner sits on the controller's own object.
        gc().object().get<ChaseSpawner>()->kinds.clear();
    }
    // Names repeat across screens (each has its own home button): the shown one is meant.
    Object* shownOrAny(const std::string& name) {
        // A shown object wins; a hidden one is the fallback, so labels on closed screens can be
        // read too. The name has to exist somewhere in the scene, as click and text use the result
        // unchecked.
        Object* o = engine.world().find(name);
        return o ? o : engine.world().findAny(name);
    }
    bool click(const std::string& name) { return shownOrAny(name)->get<Button>()->click(); }
    std::string text(const std::string& name) { return shownOrAny(name)->get<Label>()->text(); }
    ECCGameController& gc() { return *engine.world().findAny("ECCGameController")->get<ECCGameController>(); }
    ChaseCar* car() { return gc().playerObject.get(); }
    // A virtual button held for one frame, as a key press would.
    void tap(const std::string& button) {
        // The release comes after the frame, so that the frame sees the button down.
        engine.input().press(button);
        frames(1);
        engine.input().release(button);
    }
    // Counts over the whole test, not since the last scene load, so expected numbers add up from
    // one step to the next.
    int count(const std::string& event) {
        int n = 0;
        for (const auto& name : analytics.names()) n += name == event;
        return n;
    }
    // The template is found by name and the copy carries the same name with "(Clone)" added, which
    // is how the tests look for it afterwards.
    Object* copyOf(const std::string& tmpl, glm::vec3 at) { return instantiate(obj(tmpl), at); }
};

TEST_F(ChaseTest, SceneStartHidesTheRunAndTheStartButtonBeginsTheCountdownAndTheScore) {
    // Saved before the scene loads, because the controller takes over the best score at its start.
    // The key is the scene's name followed by HighScore.
    saved().setInt("CarChaseGameHighScore", 42);
    startQuiet();
    EXPECT_EQ(keys::unlock_Zigzag_Mode.get(saved()), 1);
    EXPECT_EQ(gc().highScore, 42);
    EXPECT_EQ(text("scoreText"), "0");
    for (const char* hidden : {"gameCanvas", "pauseCanvas", "gameOverCanvas", "shopMenu", "steeringWheel"})
        EXPECT_FALSE(isShown(hidden)) << hidden;
    EXPECT_TRUE(isShown("startCanvas"));
    EXPECT_EQ(count("ChaseGame_Start"), 1);
    EXPECT_EQ(gc().soundSource.get(), obj("ECCGameController"));

    ASSERT_TRUE(click("StartGame_btn"));
    EXPECT_TRUE(gc().gameStarted);
    EXPECT_TRUE(isShown("gameCanvas"));
    EXPECT_FALSE(isShown("startCanvas"));
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->object().name(), "itemIcon[0](Clone)");
    EXPECT_EQ(car()->object().tag(), "Player");
    EXPECT_TRUE(car()->object().shown());
    EXPECT_NE(engine.world().find("readyGoEffect(Clone)"), nullptr);

    // One point a second from the end of the one-second countdown.
    frames(59);
    // 59 frames are 0.983 seconds, one frame short of the countdown's end; the sixtieth brings the
    // first point.
    EXPECT_EQ(gc().score, 0);
    frames(1);
    EXPECT_EQ(gc().score, 1);
    // Five seconds in all, and the first point came at the end of the first, so the score is 5.
    seconds(4);
    EXPECT_EQ(gc().score, 5);
    EXPECT_EQ(text("scoreText"), "5");
    // The car drove forward by itself all along.
    EXPECT_GT(car()->object().position().z, 60.f);
}

TEST_F(ChaseTest, NoPerSecondScoreWhenItIsZeroOrLess) {
    for (int perSecond : {0, -3}) {
        startQuiet();
        // Set anew after each load, since the loaded scene brings a fresh controller with its own
        // value. With -3, a missing guard would drive the score below zero.
        gc().scorePerSecond = perSecond;
        click("StartGame_btn");
        seconds(5);
        EXPECT_EQ(gc().score, 0) << perSecond;
    }
}

// The keys are the panels' (focus scopes): Escape on the start screen is its HOME, in the run it
// is the pause button, on the pause menu RESUME, as Enter is there.
TEST_F(ChaseTest, PauseKeysGoThroughThePanelsAndFreezeTheRun) {
    startQuiet();
    frames(1);
    // Gives an empty name when no back button is on offer, so a failed check reports a difference
    // instead of crashing on null.
    const auto back = [&] {
        const Button* b = engine.ui().backButton();
        return b ? b->object().name() : std::string();
    };
    EXPECT_EQ(back(), "Homebtn_btn");
    click("StartGame_btn");
    seconds(2);
    EXPECT_EQ(back(), "Pause_btn");
    const int before = gc().score;
    tap("Cancel");
    EXPECT_TRUE(gc().isPaused);
    EXPECT_EQ(engine.clock().timeScale(), 0.f);
    EXPECT_TRUE(isShown("pauseCanvas"));
    EXPECT_FALSE(isShown("gameCanvas"));
    const glm::vec3 at = car()->object().position();
    // Frames go on at a time scale of 0, so three seconds of them show that both the score and the
    // car hang on scaled time.
    seconds(3);
    EXPECT_EQ(gc().score, before);
    EXPECT_EQ(car()->object().position(), at);

    tap("Cancel");
    EXPECT_FALSE(gc().isPaused);
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    EXPECT_FALSE(isShown("pauseCanvas"));
    EXPECT_TRUE(isShown("gameCanvas"));
    EXPECT_EQ(count("ChaseGame_Resume"), 1);
    // Paused a second time to try the other key: Submit presses the button that has the focus,
    // here RESUME.
    tap("Cancel");
    ASSERT_TRUE(gc().isPaused);
    tap("Submit");
    EXPECT_FALSE(gc().isPaused);
    EXPECT_EQ(count("ChaseGame_Resume"), 2);

    // The buttons do the same; offline the resume is not reported.
    engine.device().setReachability(Reachability::Offline);
    click("Pause_btn");
    EXPECT_TRUE(gc().isPaused);
    click("Unpause_btn");
    EXPECT_FALSE(gc().isPaused);
    // Still the two resumes made by key; the third happened offline and left no event.
    EXPECT_EQ(count("ChaseGame_Resume"), 2);
}

TEST_F(ChaseTest, TheLastHealthShowsGameOverTwoPointFourRealSecondsLaterAndPaysTheScore) {
    keys::Money.set(saved(), 1000);
    startQuiet();
    click("StartGame_btn");
    seconds(4);
    // Pins the score at the moment of the wreck, so the run has something to pay out.
    ASSERT_EQ(gc().score, 4);
    // The run starts with three health: this leaves two, and the next call takes both.
    gc().ChangeHealth(-1);
    EXPECT_FALSE(gc().isGameOver);
    gc().ChangeHealth(-2);  // the last of three
    EXPECT_TRUE(gc().isGameOver);
    EXPECT_EQ(engine.clock().timeScale(), 0.5f);
    // The wrecked car leaves the world by the next frame, so the checks for its absence wait for
    // one.
    frames(1);
    EXPECT_EQ(car(), nullptr);
    EXPECT_EQ(engine.world().findAny("itemIcon[0](Clone)"), nullptr);
    EXPECT_NE(engine.world().find("deathEffect(Clone)"), nullptr);

    // The delay has to ignore the slow motion. Measured in time scaled by 0.5, the screen would
    // come after 4.8 seconds, or 288 frames, instead of 144.
    frames(142);  // 143 frames: 2.383 s
    EXPECT_FALSE(isShown("gameOverCanvas"));
    EXPECT_EQ(keys::Money.get(saved()), 1000);
    frames(1);  // 144 frames: 2.4 s of real time
    EXPECT_TRUE(isShown("gameOverCanvas"));
    EXPECT_FALSE(isShown("gameCanvas"));
    // Read again instead of taken as 4: the payment, the saved best and both labels must agree on
    // whatever the score is when the screen opens.
    const int score = gc().score;
    EXPECT_EQ(keys::Money.get(saved()), 1000 + score);
    EXPECT_EQ(saved().getInt("CarChaseGameHighScore", 0), score);
    EXPECT_EQ(text("TextScore"), "SCORE " + std::to_string(score));
    EXPECT_EQ(text("TextHighScore"), "HIGH SCORE " + std::to_string(score));
    bool lossPlayed = false;
    // Other sounds may have been started during the run, so the clip is accepted anywhere in the
    // list.
    for (const auto& shot : engine.audio().takeOneShots()) lossPlayed |= shot.clip == "loss";
    EXPECT_TRUE(lossPlayed);
}

TEST_F(ChaseTest, ARunBelowTheBestStillPaysAndShowsTheOldBest) {
    keys::Money.set(saved(), 7);
    saved().setInt("CarChaseGameHighScore", 500);
    // A best of 1 can be beaten by a run of three seconds, while the 500 of the first scene
    // cannot; the two keys therefore show which scene wrote what.
    saved().setInt("CarChaseGame2HighScore", 1);
    startQuiet();
    click("StartGame_btn");
    seconds(3);
    // Far more damage than the car has health ends the run just as the exact amount does.
    gc().ChangeHealth(-100);
    seconds(3);
    ASSERT_TRUE(isShown("gameOverCanvas"));
    EXPECT_EQ(keys::Money.get(saved()), 7 + gc().score);
    EXPECT_EQ(saved().getInt("CarChaseGameHighScore", 0), 500);
    EXPECT_EQ(text("TextHighScore"), "HIGH SCORE 500");

    // The second chase scene keeps a best score of its own.
    startQuiet("CarChaseGame2");
    EXPECT_EQ(gc().highScore, 1);
    click("StartGame_btn");
    seconds(3);
    gc().ChangeHealth(-100);
    seconds(3);
    EXPECT_EQ(saved().getInt("CarChaseGame2HighScore", 0), gc().score);
    // The new best of the second scene leaves the first scene's value alone.
    EXPECT_EQ(saved().getInt("CarChaseGameHighScore", 0), 500);
}

TEST_F(ChaseTest, AfterGameOverNothingPausesAndTheScreensKeysRetryOrGoHome) {
    startQuiet();
    click("StartGame_btn");
    seconds(2);
    gc().ChangeHealth(-100);
    // Ten frames are 0.17 seconds, well inside the 2.4 seconds between the wreck and the game-over
    // screen.
    frames(10);
    ASSERT_FALSE(isShown("gameOverCanvas"));
    tap("Cancel");  // the pause button is still up, but a run that is over does not pause
    click("Pause_btn");
    EXPECT_FALSE(gc().isPaused);
    EXPECT_FALSE(isShown("pauseCanvas"));
    EXPECT_GT(engine.clock().timeScale(), 0.f) << "the wreck's slow motion goes on";
    seconds(3);
    ASSERT_TRUE(isShown("gameOverCanvas"));
    tap("Cancel");  // HOME
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    EXPECT_EQ(count("ChaseGame_Home"), 1);

    startQuiet();
    click("StartGame_btn");
    seconds(2);
    gc().ChangeHealth(-100);
    seconds(3);
    ASSERT_TRUE(isShown("gameOverCanvas"));
    // A retry loads the scene that is already active, so its name alone would not show a reload;
    // the length of the history does.
    const std::size_t loads = engine.sceneHistory().size();
    tap("Submit");  // RETRY has the focus
    EXPECT_EQ(engine.sceneHistory().size(), loads + 1);
    EXPECT_EQ(engine.activeScene(), "CarChaseGame");
    EXPECT_EQ(count("ChaseGame_Restart"), 1);
    // A fresh run at normal speed, waiting for its start.
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    // The slow motion of 0.5 was set on the engine's clock, which outlives the scene; the check
    // above makes sure the new run does not inherit it.
    EXPECT_FALSE(gc().gameStarted);
    EXPECT_TRUE(isShown("startCanvas"));
}

TEST_F(ChaseTest, HomeButtonOpensTheMenuOnTheModeSelection) {
    // Set to 0 first, so that the 1 read later can come from nothing but the way home.
    keys::gameplay_intro.set(saved(), 0);
    startQuiet();
    ASSERT_TRUE(click("Homebtn_btn"));
    frames(1);
    EXPECT_EQ(keys::gameplay_intro.get(saved()), 1);
    EXPECT_EQ(count("ChaseGame_Home"), 1);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
}

TEST_F(ChaseTest, NewModeDrawsAnotherMiniGameEverySecondUntilItIsNotThisOne) {
    const std::set<std::string> others = {"CS_Game", "CarChaseGame2", "CS_Game2"};
    std::set<std::string> reached;
    for (int i = 0; i < 12; ++i) {
        startQuiet();
        const double t0 = engine.clock().time();
        const std::size_t loads = engine.sceneHistory().size();
        // Called with no run started; each round begins from a fresh load of this scene.
        gc().newMode();
        while (engine.sceneHistory().size() == loads && engine.clock().time() - t0 < 60) frames(1);
        // The wait gives up after 60 seconds of game time, so draws that lead nowhere fail here
        // instead of hanging the test.
        ASSERT_GT(engine.sceneHistory().size(), loads);
        const std::string& now = engine.activeScene();
        EXPECT_TRUE(others.count(now)) << now;
        reached.insert(now);
        // Loaded on a whole second: one per draw.
        const double waited = engine.clock().time() - t0;
        // The time is a sum of many frames of a sixtieth of a second, so the comparison allows for
        // rounding.
        EXPECT_NEAR(waited, std::round(waited), 1e-6);
        // Even the first draw waits its second; nothing loads at once.
        EXPECT_GE(waited, 1 - 1e-6);
    }
    // The draw is random, so the test asks for two different scenes in twelve rounds and not for
    // all three.
    EXPECT_GE(reached.size(), 2u);
}

TEST_F(ChaseTest, ObstaclesAndChasersCostHealthAndCoinsCallChangeScoreByName) {
    startQuiet();
    click("StartGame_btn");
    frames(1);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->health, 3.f);
    // The car heads along +z at 14 units a second from the origin.
    copyOf("obstacles[0]", {0, 0, 6});
    copyOf("pickups[0]", {0, 0, 12});
    // 31 frames at 14 units a second bring the car to about z = 7.2, past the obstacle at 6 and
    // short of the coin at 12. Twenty more take it to about 11.9, where the two touch.
    frames(30);
    EXPECT_EQ(car()->health, 2.f);
    EXPECT_EQ(engine.world().find("obstacles[0](Clone)"), nullptr);  // it breaks on the hit
    EXPECT_EQ(gc().score, 0);
    // These 51 frames lie within the one-second countdown, so the 100 points come from the coin
    // alone.
    frames(20);
    EXPECT_EQ(gc().score, 100);
    EXPECT_EQ(text("scoreText"), "100");
    EXPECT_EQ(engine.world().find("pickups[0](Clone)"), nullptr);

    // A chaser that rams the car: both lose health, and the chaser with one is wrecked.
    Object* chaser = copyOf("chasers[0]", car()->object().position() + glm::vec3(0, 0, 8));
    ASSERT_NE(chaser, nullptr);
    // Turned round to face the car, which drives along +z toward it from eight units away.
    chaser->setEuler({0, 180, 0});
    frames(30);
    EXPECT_EQ(car()->health, 1.f);
    EXPECT_EQ(engine.world().find("chasers[0](Clone)"), nullptr);
    EXPECT_FALSE(gc().isGameOver);
}

TEST_F(ChaseTest, ChasersSteerTowardTheCarAndTheSpawnerFillsTheRoad) {
    // Uses the plain start and not startQuiet, because the second half of the test needs the
    // spawner's kinds.
    start("CarChaseGame");
    click("StartGame_btn");
    Object* chaser = copyOf("chasers[0]", {40, 0, 0});
    ASSERT_NE(chaser, nullptr);
    seconds(1);
    const glm::vec3 to = car()->object().position() - chaser->position();
    // Heading 0 is +z and grows toward +x, hence x before z: a car straight along +x from the
    // chaser gives 90 degrees.
    const float toward = glm::degrees(std::atan2(to.x, to.z));
    // Brings the difference into the range from -180 to 180, so headings on both sides of north
    // compare well: 350 against 10 gives 340 + 540 = 880, which leaves 160, less 180 is -20.
    float off = std::fmod(chaser->euler().y - toward + 540.f, 360.f) - 180.f;
    EXPECT_LT(std::fabs(off), 20.f);

    seconds(6);
    const auto* spawner = gc().object().get<ChaseSpawner>();
    EXPECT_TRUE(spawner->spawning);
    // The lists can hold references to objects that are gone; those test false and are not
    // counted.
    int alive = 0;
    for (const auto& k : spawner->kinds)
        for (const auto& r : k.alive) alive += r ? 1 : 0;
    EXPECT_GT(alive, 3);
}

TEST_F(ChaseTest, SteeringFollowsTheButtonsAndTheHorizontalAxis) {
    startQuiet();
    click("StartGame_btn");
    // Waits out the one-second countdown before steering.
    seconds(1.5);
    obj("TurningSideLeft_btn")->get<Button>()->setPressed(true);
    frames(1);
    EXPECT_EQ(gc().playerDirection, -1.f);
    frames(30);
    const float leftHeading = car()->object().euler().y;
    // Angles run from 0 to 360, so a turn of 10 degrees to the left reads 350.
    EXPECT_GT(leftHeading, 180.f);  // turned left of 0
    obj("TurningSideLeft_btn")->get<Button>()->setPressed(false);
    frames(1);
    EXPECT_EQ(gc().playerDirection, 0.f);

    engine.input().setAxis("Horizontal", 1);
    // The checks follow the value from the axis to the controller and on to the car, and two
    // frames give it time to get there.
    frames(2);
    EXPECT_EQ(gc().playerDirection, 1.f);
    EXPECT_EQ(car()->steering(), 1.f);
    engine.input().setAxis("Horizontal", 0);
    frames(1);
    EXPECT_EQ(gc().playerDirection, 0.f);
}

TEST_F(ChaseTest, TheCarWrapsAroundTheArenaAndTheCameraFollowsIt) {
    startQuiet("CarChaseGame2");
    click("StartGame_btn");
    seconds(1.5);
    // Both results fit a shift by 240 that keeps the overshoot: 121 becomes -119, and the -125
    // below becomes 115. The bounds leave room for the distance driven in one frame.
    car()->object().setPosition({121, 0, -50});
    frames(1);
    const glm::vec3 p = car()->object().position();
    EXPECT_LT(p.x, -118.f);
    EXPECT_GT(p.x, -120.f);
    car()->object().setPosition({0, 0, -125});
    frames(1);
    EXPECT_GT(car()->object().position().z, 114.f);
    const glm::vec3 at = car()->object().position();
    // Compared exactly: the followers have to move after the car has driven and wrapped in the
    // same frame, or they would lag one step behind.
    EXPECT_EQ(obj("cameraHolder")->position(), at);
    EXPECT_EQ(obj("miniMap")->position(), at);
    EXPECT_EQ(obj("groundObject")->position(), at);
    // The ground travels with the car, so its texture has to slide with the position to look
    // still. At z = 115 the offset is -46.
    const glm::vec2 offset = obj("groundObject")->get<MeshRenderer>()->materials[0]->textureOffset;
    EXPECT_FLOAT_EQ(offset.x, at.x * -0.4f);
    EXPECT_FLOAT_EQ(offset.y, at.z * -0.4f);
}

TEST_F(ChaseTest, TheShopSellsForMoneyAndItsChoiceStartsTheRunWithThatCar) {
    // Enough for the second car at 1000 but not for the third at 2500 afterwards, so one purse
    // covers both outcomes.
    keys::Money.set(saved(), 1500);
    startQuiet();
    ASSERT_TRUE(click("openShop_btn"));
    EXPECT_TRUE(isShown("shopMenu"));
    EXPECT_EQ(text("itemText"), "TAXI");
    EXPECT_EQ(text("moneyText"), "1500");
    click("nextItem_btn");
    EXPECT_EQ(text("itemText"), "RACER");
    EXPECT_EQ(text("priceText"), "1000");
    EXPECT_FALSE(isShown("selectItem_btn"));
    ASSERT_TRUE(click("buyItem_btn"));
    EXPECT_EQ(keys::Money.get(saved()), 500);
    EXPECT_EQ(saved().getInt("ChaseCar1Unlock", 0), 1);
    EXPECT_EQ(text("priceText"), "OWNED");
    EXPECT_FALSE(isShown("notEnoughMoney"));
    click("nextItem_btn");
    click("buyItem_btn");  // 2500 is more than is left
    EXPECT_EQ(keys::Money.get(saved()), 500);
    EXPECT_FALSE(isShown("selectItem_btn"));
    EXPECT_TRUE(isShown("notEnoughMoney")) << "a BUY that does nothing says why";
    click("previousItem_btn");
    EXPECT_FALSE(isShown("notEnoughMoney"));
    // Choosing a car also begins the run, so the shop and the start screen are both gone and a car
    // exists right after the click.
    ASSERT_TRUE(click("selectItem_btn"));
    EXPECT_EQ(saved().getInt("CurrentCar", -1), 1);
    EXPECT_FALSE(isShown("shopMenu"));
    EXPECT_FALSE(isShown("startCanvas"));
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->object().name(), "itemIcon[1](Clone)");
    // The chosen car brings its own speed, against 14 for the first one.
    EXPECT_FLOAT_EQ(car()->speed, 16.5f);

    // The next visit opens the shop on the saved car, still owned.
    startQuiet();
    click("openShop_btn");
    EXPECT_EQ(text("itemText"), "RACER");
    EXPECT_EQ(text("priceText"), "OWNED");
    // The start button itself always takes the first car.
    click("closeShop_btn");
    click("StartGame_btn");
    EXPECT_EQ(car()->object().name(), "itemIcon[0](Clone)");
}

TEST_F(ChaseTest, ASavedCarIndexOutsideTheShopSelectsNothing) {
    saved().setInt("CurrentCar", 7);
    startQuiet();
    click("openShop_btn");
    EXPECT_EQ(text("itemText"), "");
    EXPECT_FALSE(isShown("selectItem_btn"));
    // The button is hidden, so the method is called directly: it has to refuse by itself and leave
    // the run unstarted.
    EXPECT_FALSE(gc().shopMenu.get()->selectItem());
    EXPECT_FALSE(gc().gameStarted);
    click("nextItem_btn");
    // Moving on from an index outside the list lands on a real car again.
    EXPECT_EQ(text("itemText"), "ARMOURED VAN");
}

class ChaseAdsTest : public ChaseTest {
protected:
    // The ads have to be set up before Splash starts. The recorded calls are cleared last, so the
    // counts begin at zero for the test itself.
    void SetUp() override {
        ChaseTest::SetUp();
        withAds();
        start("Splash");
        net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, true);
        net.calls.clear();
    }
};

// The counts add up over the test: one more show for each of the three buttons. HOME is pressed on
// the start screen of the restarted scene, hence the frame before it.
TEST_F(ChaseAdsTest, PauseRestartAndHomeShowTheInterstitial) {
    startQuiet();
    click("StartGame_btn");
    seconds(1.5);
    click("Pause_btn");
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 1);
    click("Restart_btn");
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 2);
    frames(1);
    click("Homebtn_btn");
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 3);
}

}  // namespace cs::test
