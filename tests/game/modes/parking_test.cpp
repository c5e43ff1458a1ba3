// The parking mode's controller and level rules on a small scene: level set-up from the saved
// index, the panels and their ways out, coins, ads, hearts and the win and fail endings.
#include <climits>

#include "engine/physics/rigid_body.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"
#include "game/modes/parking_level.h"
#include "game/modes/parking_manager.h"
#include "services/vehicle_controller.h"
#include "support/ads_fixture.h"

namespace cs::test {

namespace {

// Creates one named object, hidden on request. The tests find it again by that name, so names must
// be unique within the scene.
Object& node(Engine& e, const std::string& name, Object* parent = nullptr, bool active = true) {
    Object& o = e.world().create(name, parent);
    o.setActive(active);
    return o;
}

// Builds by hand what the manager and the level rules expect to have linked, naming the objects
// mostly after the fields they fill. Nothing here starts play; the components do that when the
// scene loads.
void buildParkingFixture(Engine& e) {
    auto& pm = node(e, "ParkingManager").add<ParkingManager>();
    for (int i = 0; i < kParkingLevels; ++i) {
        pm.levels.add(&node(e, "levels[" + std::to_string(i) + "]"));
        Object& spawn = node(e, "spawnPoints[" + std::to_string(i) + "]");
        // Spawns lie 10 units and 9 degrees apart, so a truck on the wrong one fails both checks:
        // level 7 starts at x = 70, turned by 63 degrees.
        spawn.setPosition({10.f * static_cast<float>(i), 0.5f, 3});
        spawn.setEuler({0, 9.f * static_cast<float>(i), 0});
        pm.spawnPoints.add(&spawn);
    }
    pm.pausePanel = &node(e, "pausePanel", nullptr, false);
    Object& complete = node(e, "levelCompletePanel", nullptr, false);
    // The completion panel has two pages, the first open and the second hidden. The reward button
    // sits on the first, so it shows just while both the panel and that page do.
    Object& page0 = node(e, "reward_page", &complete);
    node(e, "next_page", &complete, false);
    pm.rewardAdBtn = &node(e, "rewardAdBtn", &page0);
    pm.levelCompletePanel = &complete;
    pm.FinalCompletePanel = &node(e, "FinalCompletePanel", nullptr, false);
    pm.levelFailPanel = &node(e, "levelFailPanel", nullptr, false);
    pm.loadingPanel = &node(e, "loadingPanel");  // authored shown: the start must hide it
    pm.coin_text = &node(e, "coin_text").add<Label>();
    pm.coin_text_one = &node(e, "coin_text_one").add<Label>();
    pm.coin_text_two = &node(e, "coin_text_two").add<Label>();
    pm.coin_text_three = &node(e, "coin_text_three").add<Label>();
    pm.levelNumberText = &node(e, "levelNumberText").add<Label>();
    pm.steeringButtons.add(&node(e, "steer_left_btn"));
    pm.steeringButtons.add(&node(e, "steer_right_btn"));
    // Hidden while the two arrows are shown; this is the layout that a setting outside the choices
    // has to leave as it is.
    pm.steeringWheel = &node(e, "steering_wheel", nullptr, false);

    // The rules, the body and the drive share one object, as the tests reach all three through
    // "player".
    Object& truck = node(e, "player");
    truck.add<RigidBody>();
    truck.add<VehicleController>();
    auto& rules = truck.add<ParkingLevel>();
    for (int i = 0; i < 3; ++i) rules.hearts.add(&node(e, "hearts[" + std::to_string(i) + "]").add<Image>().object());
    rules.heartsAnim = &node(e, "heartsAnim", nullptr, false);
    rules.particles = &node(e, "particles", nullptr, false);
    rules.endingCam = &node(e, "endingCam", nullptr, false);
    pm.player = &truck;

    // Three hits lose the level; the fourth barrier is for a hit that comes while the fail is
    // already running.
    for (int i = 0; i < 4; ++i) node(e, "barrier[" + std::to_string(i) + "]").setTag("Barrier");
    node(e, "wall").setTag("Wall");
    node(e, "parking_spot").setTag("Finish");
    node(e, "check").setTag("check_point");
}

}  // namespace

class ParkingTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The order matters: startParking loads by number, 0 for the ad manager's scene and 1 for
        // the parking scene.
        engine.addScene("first", [](Engine& e) { addAdManager(e); });
        engine.addScene("ParkingFixture", buildParkingFixture);
        // Needs no content; the way home just has to find a scene of this name to load.
        engine.addScene("Main_menu screen", nullptr);
    }
    // Loads the parking scene on a stored level, after the ad manager's scene when asked.
    void startParking(int32_t stored, bool withAds = false) {
        // Stored before the load, because the manager reads the level when its scene starts.
        keys::parkingLevel.set(engine.state(), stored);
        if (withAds) {
            engine.loadSceneNow(0);
            frames(1);
            net.finishInit();
        }
        engine.loadSceneNow(1);
        frames(1);
        // Drops what the start itself asked of the ad network, so a test counts just what follows.
        net.calls.clear();
    }
    Object& obj(const std::string& name) {
        Object* o = engine.world().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool isShown(const std::string& name) { return obj(name).shown(); }
    // Looked up at each use, since a reload replaces the manager.
    ParkingManager& pm() { return *ParkingManager::instance.get(); }
    ParkingLevel& rules() { return *obj("player").get<ParkingLevel>(); }
    bool kinematic() { return obj("player").get<RigidBody>()->isKinematic(); }
    // Gives the rules a contact that names nothing but the other object, whose tag decides what
    // the hit does.
    void hit(const std::string& name) {
        Collision c;
        c.other = &obj(name);
        rules().onCollisionEnter(c);
    }
    Color heart(int i) { return obj("hearts[" + std::to_string(i) + "]").get<Image>()->color; }
    int cash() { return keys::TotalCash.get(engine.state()); }
    void readyAd(AdFormat f, bool ready) {
        net.setReady(f, f == AdFormat::Interstitial ? cfg.interstitialAdUnitId : cfg.rewardedAdUnitId, ready);
    }
};

TEST_F(ParkingTest, StartShowsTheStoredLevelOnlyAndPutsTheTruckOnItsSpawn) {
    struct Case {
        int32_t stored;
        int32_t played;
    };
    // Indexes outside the 20 levels play the nearest one instead of reading past the lists.
    for (const Case c :
         {Case{0, 0}, Case{7, 7}, Case{19, 19}, Case{20, 19}, Case{-1, 0}, Case{INT_MAX, 19}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.stored);
        startParking(c.stored);
        EXPECT_EQ(pm().currentLevel, c.played);
        for (int i = 0; i < kParkingLevels; ++i)
            EXPECT_EQ(isShown("levels[" + std::to_string(i) + "]"), i == c.played) << i;
        const Object& spawn = obj("spawnPoints[" + std::to_string(c.played) + "]");
        EXPECT_LT(glm::distance(obj("player").position(), spawn.position()), 1e-4f);
        // A rotation and its negated quaternion are the same turn, hence the absolute value.
        // 0.9999 allows about 1.6 degrees, well below the 9 between neighbouring spawns.
        EXPECT_GT(std::abs(glm::dot(obj("player").rotation(), spawn.rotation())), 0.9999f);
        EXPECT_FALSE(isShown("loadingPanel"));
        EXPECT_EQ(obj("levelNumberText").get<Label>()->text(), text::twoDigits(c.played + 1));
        EXPECT_EQ(keys::parkingLevel.get(engine.state()), c.stored) << "the start writes nothing back";
    }
}

TEST_F(ParkingTest, AnIndexOutsideTheLevelsMovesOnFromTheLevelPlayed) {
    startParking(-5);
    pm().next();
    // The stored -5 played level 0, so the next one is 1; counting from the stored number would
    // give -4.
    EXPECT_EQ(keys::parkingLevel.get(engine.state()), 1);

    startParking(INT_MAX);
    // Adding one to INT_MAX would overflow, so the last level has to be recognised from the level
    // played and not from the stored number.
    pm().LevelComplete();
    EXPECT_TRUE(isShown("FinalCompletePanel")) << "the last level was played";
    EXPECT_FALSE(isShown("levelCompletePanel"));
    EXPECT_EQ(keys::parkingLevel.get(engine.state()), INT_MAX) << "never incremented past the end";
}

TEST_F(ParkingTest, ControlSchemeFollowsTheStoredSteeringSetting) {
    // The choice sets the mode and, as at the career's wheel, which steering controls show; any
    // other value keeps both as they were laid out.
    struct Case {
        int32_t control;
        MobileSteering before, after;
        bool arrows, wheel;
    };
    for (const Case c : {Case{0, MobileSteering::Gyro, MobileSteering::Gyro, true, false},
                         Case{1, MobileSteering::Gyro, MobileSteering::TouchScreen, true, false},
                         Case{2, MobileSteering::TouchScreen, MobileSteering::SteeringWheel, false, true},
                         Case{3, MobileSteering::Joystick, MobileSteering::Joystick, true, false}}) {
        SCOPED_TRACE(c.control);
        keys::ControlSelect.set(engine.state(), c.control);
        // These settings belong to the engine and not to the scene, so they are set before the
        // load and read back after it. Each pass sets them anew, or it would inherit the mode of
        // the one before.
        VehicleSettings::of(engine).mobileSteering = c.before;
        startParking(0);
        EXPECT_EQ(VehicleSettings::of(engine).mobileSteering, c.after);
        EXPECT_EQ(isShown("steer_left_btn"), c.arrows);
        EXPECT_EQ(isShown("steer_right_btn"), c.arrows);
        EXPECT_EQ(isShown("steering_wheel"), c.wheel);
    }
}

TEST_F(ParkingTest, CoinLabelsFollowTheBalanceEveryFrame) {
    startParking(3);
    // Changed after the start, so labels filled once at the start would still show the old
    // balance.
    keys::TotalCash.set(engine.state(), 1234);
    frames(1);
    for (const char* name : {"coin_text", "coin_text_one", "coin_text_two", "coin_text_three"})
        EXPECT_EQ(obj(name).get<Label>()->text(), "1234") << name;
}

TEST_F(ParkingTest, BarrierHitsGreyTheHeartsAndTheThirdFailsTwoSecondsLater) {
    startParking(4);
    const Color red = ParkingLevel::kHeartHeld, grey = ParkingLevel::kHeartLost;
    EXPECT_EQ(red, (Color{1, 0, 0, 1}));
    EXPECT_EQ(grey, (Color{0.5f, 0.5f, 0.5f, 1}));

    // Hearts go from the highest index down: hit number n greys heart 3 - n, so the first takes
    // heart 2 and the third heart 0.
    hit("barrier[0]");
    EXPECT_EQ(rules().hitCount, 1);
    EXPECT_EQ(obj("barrier[0]").tag(), "cube");
    EXPECT_EQ(heart(0), red);
    EXPECT_EQ(heart(1), red);
    EXPECT_EQ(heart(2), grey);
    EXPECT_TRUE(isShown("heartsAnim"));
    // 0.95 and then 0.1 seconds stand on either side of the one-second mark, with a few frames to
    // spare.
    seconds(0.95);
    EXPECT_TRUE(isShown("heartsAnim"));
    seconds(0.1);
    EXPECT_FALSE(isShown("heartsAnim")) << "the flash lasts one second";

    hit("barrier[0]");  // the same barrier again: already retagged, costs nothing
    hit("wall");
    EXPECT_EQ(rules().hitCount, 1);
    EXPECT_FALSE(isShown("heartsAnim"));

    hit("barrier[1]");
    EXPECT_EQ(heart(0), red);
    EXPECT_EQ(heart(1), grey);
    EXPECT_FALSE(kinematic());

    hit("barrier[2]");
    EXPECT_EQ(rules().hitCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(heart(i), grey) << i;
    EXPECT_TRUE(kinematic()) << "frozen at once";
    EXPECT_TRUE(isShown("heartsAnim"));
    seconds(1.5);
    // By the same count a fourth hit would point at heart -1, so the rules must not touch the list
    // for it.
    hit("barrier[3]");  // a fourth hit while the fail runs only flashes
    EXPECT_EQ(rules().hitCount, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(heart(i), grey) << i;
    EXPECT_TRUE(isShown("heartsAnim"));
    EXPECT_FALSE(isShown("levelFailPanel"));
    // 2.05 seconds after the third hit. Had the fourth restarted the wait, the panel would not
    // come before 3.5.
    seconds(0.55);
    EXPECT_TRUE(isShown("levelFailPanel"));
    EXPECT_FALSE(isShown("levelCompletePanel"));
    EXPECT_EQ(cash(), 0);
}

TEST_F(ParkingTest, ReachingTheSpotFreezesTheTruckAndCompletesFourSecondsLater) {
    keys::TotalCash.set(engine.state(), 50);
    startParking(5);
    rules().onTriggerEnter(obj("check"));  // a volume of another kind changes nothing
    EXPECT_FALSE(kinematic());
    EXPECT_TRUE(isShown("check"));

    rules().onTriggerEnter(obj("parking_spot"));
    // The spot is hidden at once, so the truck standing on it does not set off the ending again.
    EXPECT_FALSE(isShown("parking_spot"));
    EXPECT_TRUE(kinematic());
    EXPECT_FALSE(obj("player").get<VehicleController>()->enabled());
    EXPECT_TRUE(isShown("particles"));
    EXPECT_TRUE(isShown("endingCam"));
    seconds(3.95);
    EXPECT_FALSE(isShown("levelCompletePanel"));
    EXPECT_EQ(cash(), 50);
    seconds(0.1);
    EXPECT_TRUE(isShown("levelCompletePanel"));
    EXPECT_TRUE(isShown("reward_page"));
    EXPECT_FALSE(isShown("FinalCompletePanel"));
    EXPECT_TRUE(isShown("rewardAdBtn")) << "no ad manager: the button keeps its authored state";
    // The 50 from before plus 200 for the level.
    EXPECT_EQ(cash(), 250);
    seconds(5);
    EXPECT_EQ(cash(), 250) << "paid once";
}

TEST_F(ParkingTest, TheLastLevelShowsTheFinalPanelAndStillPays) {
    for (bool rewardedReady : {false, true}) {
        SCOPED_TRACE(rewardedReady);
        // Reset for each pass; otherwise the second would end at 400.
        keys::TotalCash.set(engine.state(), 0);
        startParking(kLastParkingLevel, true);
        readyAd(AdFormat::Rewarded, rewardedReady);
        pm().LevelComplete();
        EXPECT_TRUE(isShown("FinalCompletePanel"));
        EXPECT_FALSE(isShown("levelCompletePanel"));
        // The button's panel stays closed here, so its own flag is read and not whether it can be
        // seen.
        EXPECT_TRUE(obj("rewardAdBtn").activeSelf()) << "not touched";
        EXPECT_EQ(cash(), 200);
    }
}

TEST_F(ParkingTest, RewardButtonFollowsRewardedReadinessAndTheVideoPaysItsOwnCoins) {
    startParking(2, true);
    readyAd(AdFormat::Rewarded, false);
    pm().LevelComplete();
    EXPECT_FALSE(isShown("rewardAdBtn"));
    // With no video ready the call has to do nothing at all: no show, and no giveReward left
    // behind to be paid later.
    pm().watchVideo();
    EXPECT_EQ(net.count("show", AdFormat::Rewarded), 0);
    EXPECT_FALSE(engine.state().hasKey("giveReward"));

    startParking(2, true);
    readyAd(AdFormat::Rewarded, true);
    pm().LevelComplete();
    EXPECT_TRUE(isShown("rewardAdBtn"));
    // Two completions at 200 each; the video has added nothing yet.
    EXPECT_EQ(cash(), 400);
    pm().watchVideo();
    EXPECT_EQ(keys::giveReward.get(engine.state()), 2);
    EXPECT_EQ(net.count("show", AdFormat::Rewarded), 1);
    // The coins come with the network's reward event and not with the showing: 400 + 200 = 600.
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    EXPECT_EQ(cash(), 600);
}

TEST_F(ParkingTest, CloseTurnsThePageAndShowsOnlyAReadyInterstitial) {
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        startParking(1, true);
        readyAd(AdFormat::Interstitial, ready);
        pm().LevelComplete();
        pm().close();
        EXPECT_FALSE(isShown("reward_page"));
        EXPECT_TRUE(isShown("next_page"));
        EXPECT_EQ(net.count("show", AdFormat::Interstitial), ready ? 1 : 0);
        EXPECT_EQ(net.count("load", AdFormat::Interstitial), 0);
        // Six seconds outlast the 5-second late show that the ways out use, so a show still
        // pending from close would be counted here.
        seconds(6);
        EXPECT_EQ(net.count("show", AdFormat::Interstitial), ready ? 1 : 0);
    }
}

TEST_F(ParkingTest, WaysOutWaitTenSecondsBehindTheCoverAndOfferAnInterstitial) {
    struct Case {
        // A pointer to the method lets one loop run four ways out through the same timeline.
        void (ParkingManager::*op)();
        bool interstitialReady;
        const char* sceneAfter;  // null: play goes on
        int32_t levelAfter;
    };
    const Case cases[] = {{&ParkingManager::resume, true, nullptr, 6},
                          {&ParkingManager::restart, false, "ParkingFixture", 6},
                          {&ParkingManager::next, true, "ParkingFixture", 7},
                          {&ParkingManager::home, false, "Main_menu screen", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneAfter ? c.sceneAfter : "resume");
        // Set to 1 first, so the 0 at the end of the pass shows that home wrote it and the other
        // three did not.
        keys::gameplay_intro.set(engine.state(), 1);
        startParking(6, true);
        readyAd(AdFormat::Interstitial, c.interstitialReady);
        pm().PauseBtn();
        EXPECT_EQ(engine.clock().timeScale(), 1.f) << "pause does not stop the clock";
        (pm().*c.op)();
        EXPECT_EQ(keys::parkingLevel.get(engine.state()), c.levelAfter) << "stored before the cover";
        EXPECT_TRUE(isShown("loadingPanel"));
        // Either the ready ad is shown at once or one is requested, not both; by 5.05 seconds each
        // path has made one show.
        EXPECT_EQ(net.count("show", AdFormat::Interstitial), c.interstitialReady ? 1 : 0);
        EXPECT_EQ(net.count("load", AdFormat::Interstitial), c.interstitialReady ? 0 : 1);
        seconds(5.05);
        EXPECT_EQ(net.count("show", AdFormat::Interstitial), 1) << "a late show 5 s after the load";
        // 9.9 seconds so far, just before the end of the wait; the next 0.2 pass the ten.
        seconds(4.85);
        EXPECT_TRUE(isShown("loadingPanel"));
        EXPECT_TRUE(isShown("pausePanel"));
        seconds(0.2);
        if (c.sceneAfter) {
            EXPECT_EQ(engine.activeScene(), c.sceneAfter);
            EXPECT_EQ(engine.sceneHistory().back().name, c.sceneAfter);
        } else {
            EXPECT_EQ(engine.activeScene(), "ParkingFixture");
            EXPECT_FALSE(isShown("pausePanel"));
            EXPECT_FALSE(isShown("loadingPanel"));
        }
        EXPECT_EQ(keys::gameplay_intro.get(engine.state()), c.op == &ParkingManager::home ? 0 : 1);
    }
    // The reloaded scene plays the level next stored.
    startParking(6, true);
    pm().next();
    seconds(10.1);
    // The manager is a new one after the reload, so it is asked for again.
    EXPECT_EQ(ParkingManager::instance.get()->currentLevel, 7);
    EXPECT_TRUE(isShown("levels[7]"));
}

TEST_F(ParkingTest, BannerShowsWhenLoadedOrIsLoadedAndShownFourSecondsLater) {
    startParking(0, true);
    // No banner has loaded at the start, so the manager requests one and shows it four seconds
    // later.
    EXPECT_EQ(net.callsOf("showAdView").size(), 0u);
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    seconds(4.05);
    EXPECT_EQ(net.callsOf("showAdView").size(), 1u) << "the late show after the load request";

    engine.loadSceneNow(1);  // banner loaded now: shown at the start
    frames(1);
    EXPECT_EQ(net.callsOf("showAdView").size(), 2u);
}

TEST_F(ParkingTest, StickAndNonStickFreezeAndReleaseTheTruck) {
    startParking(0);
    pm().stickPlayer();
    EXPECT_TRUE(kinematic());
    pm().non_stickPlayer();
    EXPECT_FALSE(kinematic());
}

TEST_F(ParkingTest, ALostLevelStaysLostThroughPauseResumeAndTheSpot) {
    startParking(3);
    // The third hit freezes the truck at once, while the fail panel is still two seconds away.
    for (const char* b : {"barrier[0]", "barrier[1]", "barrier[2]"}) hit(b);
    ASSERT_TRUE(kinematic());
    // The pause button freezes, resume releases: neither may free a lost truck.
    pm().PauseBtn();
    pm().stickPlayer();
    pm().resume();
    pm().non_stickPlayer();
    EXPECT_TRUE(kinematic()) << "released by resume";
    // The spot stays shown and the drive enabled, which tells that the win was refused before its
    // first step.
    rules().onTriggerEnter(obj("parking_spot"));
    EXPECT_TRUE(isShown("parking_spot")) << "a lost level cannot be parked";
    EXPECT_TRUE(obj("player").get<VehicleController>()->enabled());
    seconds(2.1);
    EXPECT_TRUE(isShown("levelFailPanel"));
    // 12.1 seconds in all: enough for resume's ten-second cover to end and for a wrongly started
    // win, due after four, to have paid.
    seconds(10);
    EXPECT_FALSE(isShown("loadingPanel")) << "resume's cover is over";
    EXPECT_TRUE(kinematic());
    EXPECT_FALSE(isShown("levelCompletePanel"));
    EXPECT_EQ(cash(), 0);
}

TEST_F(ParkingTest, AWonLevelKeepsItsTruckFrozenThroughPauseAndResume) {
    startParking(3);
    // Parked but not yet complete: the pause and resume calls fall within the four seconds before
    // the panel.
    rules().onTriggerEnter(obj("parking_spot"));
    pm().PauseBtn();
    pm().stickPlayer();
    pm().resume();
    pm().non_stickPlayer();
    EXPECT_TRUE(kinematic());
}

TEST_F(ParkingTest, NoDrivingUnderAPanelOrTheCover) {
    startParking(0);
    VehicleController& drive = *obj("player").get<VehicleController>();
    // Starts from a truck that can be driven, so the later loss of control is due to the panel.
    frames(1);
    EXPECT_TRUE(drive.canControl);
    for (const char* cover :
         {"pausePanel", "loadingPanel", "levelCompletePanel", "FinalCompletePanel", "levelFailPanel"}) {
        SCOPED_TRACE(cover);
        obj(cover).setActive(true);
        // Two frames, so the result does not hang on whether the manager or the truck updates
        // first.
        frames(2);
        EXPECT_FALSE(drive.canControl);
        // Closed again before the next one is tried, which also shows that control comes back by
        // itself.
        obj(cover).setActive(false);
        frames(2);
        EXPECT_TRUE(drive.canControl);
    }
}

}  // namespace cs::test
