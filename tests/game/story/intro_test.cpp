// The intro story on its real scene: the timed lines and staging, the skip countdown, the skip
// panel and both endings.
#include "support/flow_fixture.h"
#include "game/story/cut_scene.h"
#include "game/story/rotator.h"
#include "game/story/typing.h"

namespace cs::test {

// Fixture for the intro scene. A test calls play() first, then moves forward with story(), which
// takes seconds since that start. story() never goes back, and it also stops as soon as the scene
// changes, so a target beyond the end of the intro is fine.
class IntroTest : public FlowTest {
protected:
    // Game clock at the latest play(). A test that plays the scene again gets a new zero.
    double t0 = 0;

    void play() {
        start("Game_intro");
        t0 = engine.clock().time();
    }
    // Runs until the story's own clock (game time since its start) reaches t.
    void story(double t) {
        while (engine.clock().time() - t0 + 1e-9 < t && engine.activeScene() == "Game_intro") frames(1);
    }
    CutScene& cut() { return *CutScene::instance.get(); }
    std::string typed() { return text("text"); }
    float musicVolume() { return sound(&SoundManager::mainMenuBgMusic)->volume; }
};

// Each line is checked on both sides of its due time, so one that comes early fails as well as one
// that comes late.
TEST_F(IntroTest, TheStoryTypesItsLinesOnTimeAndEndsInTheMenuAfterAbout112Seconds) {
    play();
    struct Line {
        double at;
        const char* line;
    };
    const Line lines[] = {
        {0, "Welcome friends to ombrel city."},
        {5, "There is a great hustle and bustle on roads but there are lots of garbage bins that contains waste."},
        {16, "Now its your duty to collect the garbage and dump the garbage bags in dumping yard."},
        {26, "Go to nearest garbage bin"},
        {35, "Hit the garbage bin attach button is appeared on screen"},
        {41.5, "Click on the button to collect the garabge."},
        {56.08, "After collecting exact amount of garbage you need to collect in order to clear the level."},
        {66.08, "You have to dump the garbage in dumping yard."},
        {74.08, "Now go dumping yard."},
        {92.08, "Dump the garabage."},
        {104.08, "Hope you will love this game."},
    };
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line);
        if (l.at > 0) {
            // For the second line this stops at 4.95 s, where the first must still stand, and the
            // next call goes on to 5.05 s. The first line has no earlier moment to check.
            story(l.at - 0.05);
            EXPECT_NE(cut().str, l.line);
        }
        story(l.at + 0.05);
        EXPECT_EQ(cut().str, l.line);
        // The typewriter must have been handed the same line that the story holds.
        EXPECT_EQ(Typing::instance.get()->writer, l.line);
    }
    story(108);  // long enough to finish typing the last line
    EXPECT_EQ(typed(), "Hope you will love this game.");

    const std::pair<double, const char*> loading[] = {
        {106.08, "Loading...."}, {108.08, "Fetching data..."}, {110.08, "Loading Mode Selection..."}};
    // At 108 s the cover has been up since 106.08 s, and the second message is only due at 108.08
    // s.
    EXPECT_TRUE(isShown("loading"));
    EXPECT_EQ(text("loadingText"), "Loading....");
    // The first pass asks for 106.13 s, which is already past, so no frame runs and it reads the
    // same text again. The other two passes do move the clock.
    for (const auto& [at, message] : loading) {
        story(at + 0.05);
        EXPECT_EQ(text("loadingText"), message);
    }
    story(112.08 - 0.05);
    EXPECT_EQ(engine.activeScene(), "Game_intro");
    story(112.2);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    EXPECT_FLOAT_EQ(musicVolume(), 1.f);
}

TEST_F(IntroTest, TheStagedObjectsComeAndGoWithTheTutorial) {
    play();
    struct Stage {
        double at;
        bool dumpYard, attach, roadsideBin, truckBin, turning;
    };
    // Each row is the full state just after a change. For example the roadside bin gives way to
    // the truck's at 48.2 s and is back at 54.58 s.
    const Stage stages[] = {
        {0, true, false, true, false, false},     {26, false, false, true, false, false},
        {40, false, true, true, false, false},    {46.5, false, false, true, false, false},
        {48.2, false, false, false, true, false}, {54.58, false, false, true, false, false},
        {61.08, false, false, true, false, true},
    };
    Object& cam = *obj("cam");
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.at);
        story(s.at + 0.05);
        EXPECT_EQ(isShown("dumpYard"), s.dumpYard);
        EXPECT_EQ(isShown("attachButton"), s.attach);
        EXPECT_EQ(isShown("garbagebin"), s.roadsideBin);
        EXPECT_EQ(isShown("truckbin"), s.truckBin);
        EXPECT_EQ(cam.get<Rotator>()->enabled(), s.turning);
    }
    // Taken just after the last stage, at about 61.13 s, when the rotator is already running, so
    // the whole span up to 63.58 s counts as turning.
    const float yaw = cam.localEuler().y;
    const double from = engine.clock().time();
    story(63.58);
    // story() stops on a whole frame, so the angle comes from the time that really passed: about
    // 2.45 s at 12 degrees per second, or 29.4 degrees.
    const double turned = 12 * (engine.clock().time() - from);  // at its speed, in degrees per second
    EXPECT_NEAR(cam.localEuler().y - yaw, turned, 0.01);
}

TEST_F(IntroTest, TheSkipButtonAppearsAfterAFiveSecondCountdown) {
    play();
    EXPECT_FALSE(isShown("skipBtn"));
    EXPECT_TRUE(isShown("ShowskipBtn"));
    // The first second shows this notice; the numbers start after it.
    EXPECT_EQ(text("ShowskipBtn"), "Skip available soon");
    for (int n = 5; n >= 1; --n) {
        // Samples the middle of each second: 5 is read at 1.5 s and 1 at 5.5 s.
        story(6 - n + 0.5);
        EXPECT_EQ(text("ShowskipBtn"), "Skip Button Available in ......" + std::to_string(n));
        EXPECT_FALSE(isShown("skipBtn"));
        // A click on the hidden button must not go through.
        EXPECT_FALSE(click("skipBtn"));
    }
    // One second of notice plus five of countdown puts the button at 6 s.
    story(6 - 0.05);
    EXPECT_FALSE(isShown("skipBtn"));
    story(6 + 0.05);
    EXPECT_TRUE(isShown("skipBtn"));
    EXPECT_FALSE(isShown("ShowskipBtn"));
}

TEST_F(IntroTest, TheSkipPanelFreezesTheStoryAndDecliningResumesItWithTheRemainingWait) {
    play();
    story(20);  // line three, with six seconds to go before line four
    ASSERT_TRUE(click("skipBtn"));
    // With a time scale of zero the game clock stands still. From here to the resume only frames()
    // can be used, because story() would wait for a time that never comes.
    EXPECT_EQ(engine.clock().timeScale(), 0.f);
    EXPECT_TRUE(isShown("SkipVideoPanel"));
    AudioSource* main = obj("MAinSound")->get<AudioSource>();
    AudioSource* engineHum = obj("Sound[1]")->get<AudioSource>();
    EXPECT_TRUE(main->paused());
    EXPECT_TRUE(engineHum->paused());
    const std::string line = cut().str;
    const std::string shownText = typed();
    // Frames still run while the panel is open, but neither the story nor the half-typed line may
    // move.
    frames(600);
    EXPECT_EQ(cut().str, line);
    EXPECT_EQ(typed(), shownText);

    ASSERT_TRUE(click("RemovePanel_btn"));
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    EXPECT_FALSE(isShown("SkipVideoPanel"));
    EXPECT_TRUE(main->isPlaying());
    EXPECT_TRUE(engineHum->isPlaying());
    // Frozen frames add nothing to the game clock, so line four is still due at 26 s, counted from
    // the same t0.
    story(26 - 0.05);
    EXPECT_EQ(cut().str, line);
    story(26 + 0.05);
    EXPECT_EQ(cut().str, "Go to nearest garbage bin");
}

TEST_F(IntroTest, SkippingLoadsTheMenuTenSecondsLaterWhileTheStoryGoesOnBehindTheCover) {
    play();
    story(7);
    ASSERT_TRUE(click("skipBtn"));
    // These frames pass behind the open panel with the clock stopped, so they use up none of the
    // ten seconds.
    frames(30);
    ASSERT_TRUE(click("Continue_btn"));
    const double pressed = engine.clock().time();
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    EXPECT_TRUE(isShown("loadingPanel"));
    EXPECT_FALSE(isShown("MAinSound"));
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);
    // The wait runs from the press and not from the opening of the scene: pressed at about 7 s,
    // the menu comes at about 17 s.
    story(pressed - t0 + 10 - 0.05);
    EXPECT_EQ(engine.activeScene(), "Game_intro");
    // This line is due at 16 s, after the press, so it proves that the story kept running under
    // the cover.
    EXPECT_EQ(cut().str, "Now its your duty to collect the garbage and dump the garbage bags in dumping yard.");
    story(pressed - t0 + 10 + 0.05);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    EXPECT_FLOAT_EQ(musicVolume(), 1.f);
}

TEST_F(IntroTest, TheRatingLinkOpensTheGamesStorePage) {
    play();
    // The skip button only exists from 6 s on.
    story(7);
    ASSERT_TRUE(click("skipBtn"));
    ASSERT_TRUE(click("Suggest_btn"));
    // Has to be an ASSERT, since the next line reads the first element.
    ASSERT_EQ(engine.device().openedPages().size(), 1u);
    EXPECT_EQ(engine.device().openedPages()[0], "https://store.test/app?id=com.test.game");
}

class IntroAdsTest : public IntroTest {
protected:
    void SetUp() override {
        IntroTest::SetUp();
        withAds();
        start("Splash");
        // Drops the calls made while starting up, so that the tests count only their own.
        net.calls.clear();
    }
};

TEST_F(IntroAdsTest, TheBannerShowsWhenLoadedOrFourSecondsAfterALoad) {
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    play();
    EXPECT_EQ(bannerShows(), 1);

    // After a failed load there is no banner to show, so the next play() has to create one.
    net.fireLoadFailed(AdFormat::Banner, cfg.bannerAdUnitId, AdErrorCode::NoFill);
    net.calls.clear();
    play();
    EXPECT_EQ(net.callsOf("createAdView").size(), 1u);
    // The load is answered at once, yet the banner still waits for the four seconds to pass.
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    story(4 - 0.05);
    EXPECT_EQ(bannerShows(), 0);
    story(4 + 0.05);
    EXPECT_EQ(bannerShows(), 1);
}

TEST_F(IntroAdsTest, LeavingTheStoryShowsAReadyInterstitialOrOneFiveSecondsAfterALoad) {
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, ready);
        play();
        // Cleared after play(), so that only calls made from within the story are counted, afresh
        // in each pass.
        net.calls.clear();
        story(7);
        ASSERT_TRUE(click("skipBtn"));
        ASSERT_TRUE(click("Continue_btn"));
        EXPECT_EQ(showCalls(AdFormat::Interstitial), ready ? 1 : 0);
        EXPECT_EQ(loadCalls(AdFormat::Interstitial), ready ? 0 : 1);
        // The click came at 7 s, so the delayed show is due at 12 s, well before the menu loads at
        // about 17 s. In the ready pass the count must still be one: no second show follows.
        story(12.1);
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 1);
    }
}

}  // namespace cs::test
