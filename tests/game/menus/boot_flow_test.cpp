// The consent screen and the splash, from app start to the main menu, on the real scenes.
#include "game/core/saved_keys.h"
#include "support/flow_fixture.h"

namespace cs::test {

class BootTest : public FlowTest {};

TEST_F(BootTest, FirstStartAsksOnceAndAcceptingGoesOnToTheSplash) {
    // The order matters: the app begins with the scene at position 0, which has to be the consent
    // screen.
    EXPECT_EQ(engine.scenePosition("GDPR"), 0);
    EXPECT_EQ(engine.scenePosition("Splash"), 1);
    start("GDPR");
    ASSERT_TRUE(isShown("mainPanel"));
    EXPECT_TRUE(isShown("onYesClick_btn"));
    EXPECT_TRUE(isShown("onNoClick_btn"));
    frames(30);
    EXPECT_EQ(engine.activeScene(), "GDPR");  // waits for an answer

    ASSERT_TRUE(click("onYesClick_btn"));
    // The fallback of -1 shows that the answer was really stored. Both keys must hold it.
    EXPECT_EQ(keys::result_gdpr.get(saved(), -1), 1);
    EXPECT_EQ(keys::result_gdpr_sdk.get(saved(), -1), 1);
    // The click only asks for the splash; the scene changes with the next frame.
    frames(1);
    EXPECT_EQ(engine.activeScene(), "Splash");
}

TEST_F(BootTest, RefusingQuitsAndTheNextStartAsksAgain) {
    // A saved 0 is a refusal and does not count as an answer given, so the panel must still be
    // there to click.
    keys::result_gdpr.set(saved(), 0);
    start("GDPR");
    ASSERT_TRUE(click("onNoClick_btn"));
    EXPECT_TRUE(engine.device().quitRequested());
    EXPECT_EQ(keys::result_gdpr.get(saved(), -1), 0);
    EXPECT_EQ(keys::result_gdpr_sdk.get(saved(), -1), 0);
    frames(2);
    // The quit is only a request to the device, so frames can still run after it. The game must
    // not move on to the splash in them.
    EXPECT_EQ(engine.activeScene(), "GDPR");

    start("GDPR");
    EXPECT_TRUE(isShown("mainPanel"));
}

TEST_F(BootTest, AnAnswerGivenBeforePassesStraightThroughWithoutThePanel) {
    keys::result_gdpr.set(saved(), 1);
    // Loads without running a frame, so the panel can be checked before the scene starts. A panel
    // hidden only at the start would flash up for a player who has already answered.
    engine.loadSceneNow(0);
    EXPECT_FALSE(isShown("mainPanel"));  // not even before the scene starts
    frames(1);
    EXPECT_FALSE(isShown("mainPanel"));
    EXPECT_EQ(engine.activeScene(), "Splash");
    // Exactly two scenes were entered, the consent screen and the splash, so neither was loaded
    // twice.
    ASSERT_EQ(engine.sceneHistory().size(), 2u);
}

TEST_F(BootTest, PrivacyPolicyOpensTheConfiguredPageAndNothingWithoutSettings) {
    start("GDPR");
    ASSERT_TRUE(click("onPLClick_btn"));
    ASSERT_EQ(engine.device().openedPages().size(), 1u);
    EXPECT_EQ(engine.device().openedPages()[0], cfg.privacyPolicyPage);
    EXPECT_EQ(engine.activeScene(), "GDPR");

    // Takes the settings away. The button still works, but with no page configured it must open
    // nothing and leave the panel up.
    engine.provide<DeployConfig>(nullptr);
    ASSERT_TRUE(click("onPLClick_btn"));
    EXPECT_EQ(engine.device().openedPages().size(), 1u);
    EXPECT_TRUE(isShown("mainPanel"));
}

TEST_F(BootTest, SplashStepsItsMessagesAndOpensTheMenuOnItsFirstPanelAtTenSeconds) {
    // Set to 1 so that the 0 read after the start must have been written by the splash.
    keys::gameplay_intro.set(saved(), 1);
    start("Splash");
    EXPECT_EQ(keys::gameplay_intro.get(saved(), -1), 0);
    struct Step {
        double at;  // seconds after the scene start
        const char* text;
    };
    const Step steps[] = {{0, "Fetching Data.."},         {1.5, "Fetching Data....."},
                          {3, "Loading Characters.."},    {4.5, "Loading Characters....."},
                          {6, "Processing All Data.."},   {7.5, "Processing All Data....."},
                          {9, "Processing Complete....."}};
    double now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        if (s.at > now) {
            // Stops one frame short of the step to see that the text has not changed yet, then
            // runs that last frame. For the step at 1.5 s it waits 1.5 - 1/60 s and then one
            // frame, so a message that is early or late by a frame fails.
            seconds(s.at - now - 1.0 / 60);
            EXPECT_NE(text("LoadingText"), s.text);
            frames(1);
            now = s.at;
        }
        EXPECT_EQ(text("LoadingText"), s.text);
    }
    const Color last = obj("LoadingText")->get<Label>()->color;
    EXPECT_EQ(last, (Color{0, 1, 0, 1}));

    // The last message came at 9 s, so this ends one frame before the full 10 s.
    seconds(1 - 1.0 / 60);
    EXPECT_EQ(engine.activeScene(), "Splash");
    frames(1);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
}

TEST_F(BootTest, SplashAsksForTheAppOpenAdAtSevenSecondsBeforeTheMenu) {
    withAds();
    start("Splash");
    // Drops the ad calls made while the scene was starting, so that only those made from here on
    // are counted.
    net.calls.clear();
    seconds(7 - 1.0 / 60);
    EXPECT_EQ(loadCalls(AdFormat::AppOpen) + showCalls(AdFormat::AppOpen), 0);
    frames(1);
    EXPECT_EQ(loadCalls(AdFormat::AppOpen), 1);  // none loaded yet: a load is asked for
    EXPECT_EQ(engine.activeScene(), "Splash");

    // With one loaded the same moment shows it.
    start("Splash");
    // Marks the ad as loaded before the seven seconds are up, so the splash finds it ready and
    // shows it.
    net.setReady(AdFormat::AppOpen, cfg.appOpenAdUnitId, true);
    net.calls.clear();
    seconds(7);
    EXPECT_EQ(showCalls(AdFormat::AppOpen), 1);
    seconds(3);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
}

TEST_F(BootTest, FromAppStartToTheMenuWithTheSoundServiceStandingThroughout) {
    start("GDPR");
    ASSERT_TRUE(SoundManager::Instance);
    // The address is kept so that the same object can be recognised after two scene loads; a
    // replacement with the same name would not match.
    Object* service = &SoundManager::Instance.get()->object();
    ASSERT_TRUE(click("onYesClick_btn"));
    frames(2);  // the splash loads, then starts
    seconds(10);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");
    frames(1);
    // The first copy lives on; the splash's copy gave way to it.
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_EQ(&SoundManager::Instance.get()->object(), service);
    EXPECT_EQ(engine.world().findAllAny("SoundManager").size(), 1u);

    // The next app start passes the consent screen at once.
    start("GDPR");
    // The answer saved by the click above is enough: starting the consent screen already ends on
    // the splash.
    EXPECT_EQ(engine.activeScene(), "Splash");
}

}  // namespace cs::test
