// The level-end screen on its real scene: pay, unlocking, the ways out and the video bonus.
#include "game/career/level_end.h"

#include <set>

#include "game/core/saved_keys.h"
#include "support/flow_fixture.h"

namespace cs::test {

class LevelEndTest : public FlowTest {
protected:
    // Stores the result of a level and then opens the end screen. The keys and statics must be set
    // first, because the screen reads them and pays as it comes up. The default score of 500 is
    // the pay used in the tests below.
    void finish(int mode, int level, bool won, int score = 500) {
        keys::SelectMode.set(saved(), mode);
        keys::SelectLevel.set(saved(), level);
        GameManager::is_complete = won;
        GameManager::i_score = score;
        start("End level screen");
    }
    std::vector<std::string> events() { return analytics.names(); }
};

// A win adds 500 to the cash in both modes. The highest level takes the number of the level just
// won, if that is larger, and not the one after it: winning 7 with 5 stored gives 7. Level 30 and
// free mode leave it as it was.
TEST_F(LevelEndTest, AWonLevelPaysItsScoreAndOpensTheNextCareerLevel) {
    struct Case {
        int mode, level, cash, highest;
        int paidCash, newHighest;
        // Career levels are padded to two digits, free mode shows dashes.
        const char* levelText;
    };
    const Case cases[] = {
        {2, 7, 1000, 5, 1500, 7, "07"},  // a new level
        {2, 6, 0, 5, 500, 6, "06"},      // exactly the next one
        {2, 3, 0, 9, 500, 9, "03"},      // a replay changes nothing
        {2, 30, 0, 29, 500, 29, "30"},   // the last level opens nothing
        {2, 12, 40, 12, 540, 12, "12"},  // the highest level again
        {1, 4, 200, 3, 700, 3, "--"},    // free mode never unlocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        keys::TotalCash.set(saved(), c.cash);
        keys::HighestLevel.set(saved(), c.highest);
        finish(c.mode, c.level, true);
        // The fallback of -1 keeps a missing key from passing as a stored value.
        EXPECT_EQ(keys::TotalCash.get(saved(), -1), c.paidCash);
        EXPECT_EQ(keys::HighestLevel.get(saved(), -1), c.newHighest);
        EXPECT_TRUE(isShown("level_complete"));
        EXPECT_FALSE(isShown("level_fail"));
        EXPECT_FALSE(isShown("loading"));
        EXPECT_EQ(text("t_levelc"), c.levelText);
        EXPECT_EQ(text("t_levelf"), c.levelText);
        EXPECT_EQ(text("t_rewarded"), "500");
        EXPECT_EQ(text("t_coin"), std::to_string(c.paidCash));
        EXPECT_EQ(text("t_totalCoins"), std::to_string(c.paidCash));
        EXPECT_EQ(text("rewardPanelText"), std::to_string(c.paidCash));
        // Paid once: frames later nothing more arrives.
        seconds(3);
        // Guards against pay given per frame: the sum is unchanged after 3 s on the screen.
        EXPECT_EQ(keys::TotalCash.get(saved(), -1), c.paidCash);
    }
}

TEST_F(LevelEndTest, WinAndLossStopTheGameplayMusicAndPlayTheirJingle) {
    start("Splash");  // the sound service of an earlier scene, as after a level
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        // Started again in each round, as the end screen of the round before has stopped it. The
        // assertion below makes sure there is music to stop.
        SoundManager::Instance.get()->PlayGamePlayMusic();
        ASSERT_TRUE(sound(&SoundManager::gamePlayBgMusic)->isPlaying());
        finish(2, 4, won);
        EXPECT_FALSE(sound(&SoundManager::gamePlayBgMusic)->isPlaying());
        EXPECT_EQ(sound(&SoundManager::winSound)->isPlaying(), won);
        EXPECT_EQ(sound(&SoundManager::lossSound)->isPlaying(), !won);
        // Without this wait the winning jingle could still be playing in the second round, where
        // it is expected to be silent.
        seconds(3);  // the jingles end
    }
}

// Level 4 lies above the stored highest level of 3, so a win would have raised it. Cash and
// highest level staying put therefore come from the loss and not from a replay.
TEST_F(LevelEndTest, ALostLevelPaysNothingAndShowsTheFailPanel) {
    keys::TotalCash.set(saved(), 800);
    keys::HighestLevel.set(saved(), 3);
    finish(2, 4, false);
    EXPECT_TRUE(isShown("level_fail"));
    EXPECT_FALSE(isShown("level_complete"));
    EXPECT_EQ(text("t_levelf"), "04");
    EXPECT_EQ(text("t_totalCoins"), "800");
    EXPECT_EQ(keys::TotalCash.get(saved(), -1), 800);
    EXPECT_EQ(keys::HighestLevel.get(saved(), -1), 3);
    EXPECT_TRUE(isShown("retry_btn"));
    EXPECT_TRUE(isShown("menu_btn"));
}

// NEXT works in two stages: the level number goes up at 5 s and the scene changes at 10 s.
TEST_F(LevelEndTest, NextAdvancesTheLevelAtFiveSecondsAndPlaysItAtTen) {
    finish(2, 4, true);
    engine.clock().setTimeScale(0);  // whatever the clock held, leaving runs it
    ASSERT_TRUE(click("next_btn"));
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    EXPECT_TRUE(isShown("loading"));
    EXPECT_TRUE(main_UI::isFromNext);
    EXPECT_EQ(events(), std::vector<std::string>{"gameplay_next"});

    // Stops one frame before the 5 s mark, where the level is still 4; the single frame after it
    // makes it 5. The same pattern is used for the scene change.
    seconds(5 - 1.0 / 60);
    EXPECT_EQ(keys::SelectLevel.get(saved(), -1), 4);
    frames(1);
    EXPECT_EQ(keys::SelectLevel.get(saved(), -1), 5);
    seconds(5 - 1.0 / 60);
    EXPECT_EQ(engine.activeScene(), "End level screen");
    frames(1);
    EXPECT_EQ(engine.activeScene(), "Game_Play");
    EXPECT_EQ(keys::SelectLevel.get(saved(), -1), 5);
    frames(1);
    EXPECT_FALSE(main_UI::isFromNext) << "the level NEXT led to has started: a later menu opens as usual";
}

// The three buttons share the 10 s wait and keep the chosen level at 9. The menu and mode buttons
// load the same scene and log the same event, so the intro key is what tells them apart.
TEST_F(LevelEndTest, EveryWayOutCoversTheScreenForTenSecondsThenLoadsItsScene) {
    struct Case {
        const char* button;
        const char* scene;
        int intro;  // "gameplay_intro" afterwards; -1 untouched
        const char* event;
    };
    const Case cases[] = {{"retry_btn", "Game_Play", -1, "gameplay_retry"},
                          {"menu_btn", "Main_menu screen", 0, "gameplay_home"},
                          {"Mode_btn", "Main_menu screen", 1, "gameplay_home"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The recorded events pile up over the rounds, so they are cleared to compare a single
        // click.
        analytics.events.clear();
        // -1 marks the key as untouched. It is read back with a fallback of -2, so a key that was
        // deleted is not mistaken for one left alone.
        keys::gameplay_intro.set(saved(), -1);
        finish(2, 9, false);
        ASSERT_TRUE(click(c.button));
        EXPECT_TRUE(isShown("loading"));
        EXPECT_EQ(keys::gameplay_intro.get(saved(), -2), c.intro);
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        seconds(10 - 1.0 / 60);
        EXPECT_EQ(engine.activeScene(), "End level screen");
        frames(1);
        EXPECT_EQ(engine.activeScene(), c.scene);
        EXPECT_EQ(keys::SelectLevel.get(saved(), -1), 9);
        EXPECT_FALSE(main_UI::isFromNext);
    }
}

// The mode is drawn at random, so the test repeats until both scenes have come up, at most 40
// times. With even odds the chance of missing one of them is about 1 in 2 to the power of 39.
TEST_F(LevelEndTest, NewModeDrawsEitherSideModeAndNamesIt) {
    std::set<std::string> seen;
    for (int i = 0; i < 40 && seen.size() < 2; ++i) {
        analytics.events.clear();
        finish(2, 3, true);
        ASSERT_TRUE(click("NewMode_btn"));
        EXPECT_EQ(keys::gameplay_intro.get(saved(), -1), 0);
        seconds(10);
        const std::string scene = engine.activeScene();
        ASSERT_TRUE(scene == "CS_Game" || scene == "CarChaseGame") << scene;
        const char* drawn = scene == "CS_Game" ? "Gameplay_ZigzagGame" : "Gameplay_ChaseGame";
        // The order counts: first the event of the button, then the one naming the scene that was
        // really loaded.
        EXPECT_EQ(events(), (std::vector<std::string>{"gameplay_NewMode", drawn}));
        seen.insert(scene);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LevelEndTest, OfflineTheButtonsLogNothingAndStillWork) {
    engine.device().setReachability(Reachability::Offline);
    finish(2, 5, true);
    ASSERT_TRUE(click("menu_btn"));
    seconds(10);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    EXPECT_TRUE(analytics.events.empty());
}

// Level 29 still has the button, so the limit lies exactly at 30, and it applies to career mode
// alone.
TEST_F(LevelEndTest, TheLastCareerLevelHasNoNextButton) {
    finish(2, 30, true);
    EXPECT_FALSE(isShown("next_btn"));
    finish(2, 29, true);
    EXPECT_TRUE(isShown("next_btn"));
    finish(1, 30, true);  // free mode has no last level
    EXPECT_TRUE(isShown("next_btn"));
}

TEST_F(LevelEndTest, WithoutAnAdManagerTheVideoButtonsSayNoVideo) {
    finish(2, 5, true);
    finish(2, 6, true);  // each new screen takes over from the one before
    // Instance must be the screen now in the scene; one still pointing at the earlier screen would
    // send the call below to an object that is gone.
    ASSERT_EQ(level_end::Instance.get(), obj("level_end")->get<level_end>());
    EXPECT_FALSE(isShown("watchVideoBtn"));
    // Called directly because the button is hidden in this state. No reward key may be written,
    // since no video was started that could pay it.
    level_end::Instance.get()->doubleReward();
    EXPECT_TRUE(obj("Ad_not_available")->activeSelf());
    EXPECT_FALSE(saved().hasKey("giveReward"));
}

// Repeats the level-end setup with the ad manager present from an earlier scene, as in a real
// session.
class LevelEndAdsTest : public LevelEndTest {
protected:
    void SetUp() override {
        LevelEndTest::SetUp();
        withAds();
        start("Splash");  // the manager is up and initialised before the level ends
        // Drops the calls made during start-up, so the counts in the tests begin at zero.
        net.calls.clear();
    }
    void videoReady(bool ready) { net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, ready); }
};

// The first half has a banner loaded beforehand: it shows at once and no new view is made. The
// second half makes the load fail, so the screen has to ask for a new one.
TEST_F(LevelEndAdsTest, TheBannerShowsAtOnceWhenLoadedOrFourSecondsAfterALoad) {
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    finish(2, 5, true);
    EXPECT_EQ(bannerShows(), 1);
    EXPECT_TRUE(net.callsOf("createAdView").empty());

    net.fireLoadFailed(AdFormat::Banner, cfg.bannerAdUnitId, AdErrorCode::NoFill);
    net.calls.clear();
    finish(2, 5, true);
    EXPECT_EQ(net.callsOf("createAdView").size(), 1u);
    // The banner arrives 2 s after the request but is not shown yet. The wait runs from the
    // request: 2 s, then 2 s less a frame with nothing shown, and the next frame shows it.
    seconds(2);
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    seconds(2 - 1.0 / 60);
    EXPECT_EQ(bannerShows(), 0);
    frames(1);
    EXPECT_EQ(bannerShows(), 1);
}

// A ready interstitial is shown in the click itself and nothing is loaded. Otherwise the click
// loads one and the show follows at 5 s, still within the 10 s before the scene changes.
TEST_F(LevelEndAdsTest, LeavingShowsAReadyInterstitialOrLoadsOneAndShowsItFiveSecondsLater) {
    net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, true);
    finish(2, 5, true);
    ASSERT_TRUE(click("retry_btn"));
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 1);
    EXPECT_EQ(loadCalls(AdFormat::Interstitial), 0);

    net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, false);
    net.calls.clear();
    finish(2, 5, true);
    ASSERT_TRUE(click("menu_btn"));
    EXPECT_EQ(loadCalls(AdFormat::Interstitial), 1);
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 0);
    seconds(5);
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 1);
    seconds(5);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
}

TEST_F(LevelEndAdsTest, TheVideoBonusAddsTwoHundredAndReturnsToTheLevelPanel) {
    keys::TotalCash.set(saved(), 100);
    videoReady(false);
    finish(2, 5, true);
    EXPECT_FALSE(isShown("watchVideoBtn"));

    videoReady(true);
    finish(2, 5, true);
    // Two finished levels at 500 each on top of the 100 give 1100; the video then adds 200 to make
    // 1300.
    EXPECT_EQ(keys::TotalCash.get(saved(), -1), 1100);
    ASSERT_TRUE(isShown("watchVideoBtn"));
    ASSERT_TRUE(click("watchVideoBtn"));
    EXPECT_TRUE(isShown("rewardPanel"));
    EXPECT_FALSE(isShown("levelPanel"));
    EXPECT_EQ(keys::giveReward.get(saved(), -1), 2);
    EXPECT_EQ(showCalls(AdFormat::Rewarded), 1);

    net.fireRewardReceived(cfg.rewardedAdUnitId);
    EXPECT_EQ(keys::TotalCash.get(saved(), -1), 1300);
    // The way back to the level panel is timed from the reward: the bonus panel stays for 2 s less
    // a frame and closes on the next.
    seconds(2 - 1.0 / 60);
    EXPECT_TRUE(isShown("rewardPanel"));
    frames(1);
    EXPECT_FALSE(isShown("rewardPanel"));
    EXPECT_TRUE(isShown("levelPanel"));
    EXPECT_EQ(text("t_coin"), "1100");  // the labels keep the level's pay
}

// Opens the bonus panel with the first button, then tries the second one without and with a video.
TEST_F(LevelEndAdsTest, TheSecondVideoButtonGrantsWithoutLeavingThePanelOrSaysNoVideo) {
    videoReady(true);
    finish(2, 5, true);
    ASSERT_TRUE(click("watchVideoBtn"));
    net.calls.clear();
    videoReady(false);
    ASSERT_TRUE(click("doubleRewardNew_btn"));
    EXPECT_TRUE(isShown("Ad_not_available"));
    // The 2 is left from the first button. Without a video the second button must not overwrite it
    // with its own 11.
    EXPECT_EQ(keys::giveReward.get(saved(), -1), 2);
    EXPECT_EQ(showCalls(AdFormat::Rewarded), 0);

    videoReady(true);
    // Taken as the base for the comparison, so the check sees just the 200 of this video.
    const int cash = keys::TotalCash.get(saved());
    ASSERT_TRUE(click("doubleRewardNew_btn"));
    EXPECT_EQ(keys::giveReward.get(saved(), -1), 11);
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    EXPECT_EQ(keys::TotalCash.get(saved(), -1), cash + 200);
    // Longer than the 2 s after which the first button's reward closes the panel, so this one is
    // shown to keep it open.
    seconds(3);
    EXPECT_TRUE(isShown("rewardPanel"));

    net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, true);
    // Closing by hand is the way back from here, and it shows the interstitial if one is ready.
    ASSERT_TRUE(click("close_btn"));
    EXPECT_EQ(showCalls(AdFormat::Interstitial), 1);
    EXPECT_FALSE(isShown("rewardPanel"));
    EXPECT_TRUE(isShown("levelPanel"));
}

}  // namespace cs::test
