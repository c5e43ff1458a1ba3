// Every screen through the same three rules, on the real scenes with a scripted ad network: the
// banner as it starts (at once when loaded, else asked for and shown 4 s later), the interstitial
// as it is left (at once when loaded, else asked for and shown 5 s later) and the cover it leaves
// behind (up at once with its rectangle and texts, the way on 10 s later).
#include <functional>

#include "game/ads/ad_panels.h"
#include "game/career/game_manager.h"
#include "game/core/saved_keys.h"
#include "support/flow_fixture.h"

namespace cs::test {

class ScreenFlowTest;

namespace {

using Step = std::function<void(ScreenFlowTest&)>;

struct Screen {
    const char* scene;
    Step before;        // saved state and statics the screen starts on
    Step enter;         // from the scene's start to the screen (nothing: the scene itself)
    Step leave;         // the player's way out
    const char* cover;  // what the way out leaves up
    const char* next;   // the scene 10 s later; nullptr: the same scene, cover down
    bool interstitial;  // the way out offers an interstitial
};

void nothing(ScreenFlowTest&) {}

}  // namespace

class ScreenFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        withAds();
        start("Splash");  // the manager is up and initialised before any screen
    }
    // Starts the screen's scene with nothing loaded, as a player first meets it.
    void open(const Screen& s) {
        engine.state().deleteAll();
        resetGameStatics();
        s.before(*this);
        net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, false);
        net.fireLoadFailed(AdFormat::Banner, cfg.bannerAdUnitId, AdErrorCode::NoFill);
        net.calls.clear();
        engine.loadSceneNow(*engine.scenePosition(s.scene));
        frames(1);
    }
    int bannerShows() {
        int n = 0;
        for (const auto& c : net.callsOf("showAdView")) n += c.adUnitId == cfg.bannerAdUnitId;
        return n;
    }
    int bannerLoads() {
        int n = 0;
        for (const auto& c : net.callsOf("createAdView")) n += c.adUnitId == cfg.bannerAdUnitId;
        return n;
    }
    std::string scene() { return engine.activeScene(); }
    int mrecCalls() {
        int n = 0;
        for (const auto& c : net.calls)
            n += c.adUnitId == cfg.mrecAdUnitIdLeft && (c.op == "createAdView" || c.op == "showAdView");
        return n;
    }
    static std::vector<Screen> screens() {
        return {
            {"Main_menu screen", nothing, [](ScreenFlowTest& t) { t.seconds(1.5); },  // the panel shows after 1 s
             [](ScreenFlowTest& t) { ASSERT_TRUE(t.click("play_btn")); }, "loading_panel", "Game_intro", true},
            {"Main_menu screen", [](ScreenFlowTest& t) { keys::gameplay_intro.set(t.saved(), 1); }, nothing,
             [](ScreenFlowTest& t) { ASSERT_TRUE(t.click("modeSelection_btn[1]")); }, "loading_panel", "Game_Play",
             true},
            {"Main_menu screen", [](ScreenFlowTest& t) { keys::gameplay_intro.set(t.saved(), 1); },
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("modeSelection_btn[2]"));
                 t.seconds(10.5);
                 ASSERT_TRUE(t.click("select"));
             },
             [](ScreenFlowTest& t) { ASSERT_TRUE(t.click("level_btn[0]")); }, "loading_panel", "Game_Play", true},
            {"Game_intro", nothing, [](ScreenFlowTest& t) { t.seconds(7); },  // the skip button comes later
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("skipBtn"));
                 ASSERT_TRUE(t.click("Continue_btn"));
             },
             "loadingPanel", "Main_menu screen", true},
            {"Game_Play",
             [](ScreenFlowTest& t) {
                 keys::SelectMode.set(t.saved(), 2);
                 keys::SelectLevel.set(t.saved(), 3);
             },
             nothing,
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("pause_btn"));
                 ASSERT_TRUE(t.click("menu_btn"));
             },
             "loading", "Main_menu screen", true},
            {"Game_Play", [](ScreenFlowTest& t) { keys::SelectMode.set(t.saved(), 1); }, nothing,
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("pause_btn"));
                 ASSERT_TRUE(t.click("resume_btn"));
             },
             "loading", nullptr, true},
            {"End level screen",
             [](ScreenFlowTest& t) {
                 keys::SelectMode.set(t.saved(), 2);
                 keys::SelectLevel.set(t.saved(), 4);
                 GameManager::is_complete = true;
             },
             nothing, [](ScreenFlowTest& t) { ASSERT_TRUE(t.click("retry_btn")); }, "loading", "Game_Play", true},
            {"End level screen", [](ScreenFlowTest& t) { keys::SelectMode.set(t.saved(), 2); }, nothing,
             [](ScreenFlowTest& t) { ASSERT_TRUE(t.click("menu_btn")); }, "loading", "Main_menu screen", true},
            {"ParkingMode", [](ScreenFlowTest& t) { keys::parkingLevel.set(t.saved(), 2); }, nothing,
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("pause_btn"));
                 ASSERT_TRUE(t.click("home_btn"));
             },
             "loadingPanel", "Main_menu screen", true},
            {"ParkingMode", nothing, nothing,
             [](ScreenFlowTest& t) {
                 ASSERT_TRUE(t.click("pause_btn"));
                 ASSERT_TRUE(t.click("resume_btn"));
             },
             "loadingPanel", nullptr, true},
            {"CarChaseGame", nothing, nothing, nullptr, nullptr, nullptr, false},
            {"CarChaseGame2", nothing, nothing, nullptr, nullptr, nullptr, false},
            {"CS_Game", nothing, nothing, nullptr, nullptr, nullptr, false},
            {"CS_Game2", nothing, nothing, nullptr, nullptr, nullptr, false},
        };
    }
};

TEST_F(ScreenFlowTest, EveryScreenOffersTheBannerAtOnceOrFourSecondsAfterItsLoad) {
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.scene);
        open(s);
        EXPECT_EQ(bannerLoads(), 1) << "not loaded: the screen asks for it";
        net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
        seconds(4 - 1.0 / 60);
        EXPECT_EQ(bannerShows(), 0);
        frames(1);
        EXPECT_EQ(bannerShows(), 1) << "shown 4 s after the screen started";

        // Loaded before the screen starts: shown at once, nothing asked for.
        net.calls.clear();
        engine.loadSceneNow(*engine.scenePosition(s.scene));
        frames(1);
        EXPECT_EQ(bannerShows(), 1);
        EXPECT_EQ(bannerLoads(), 0);
    }
}

TEST_F(ScreenFlowTest, EveryWayOutOffersAnInterstitialAtOnceOrFiveSecondsAfterItsLoad) {
    for (const Screen& s : screens()) {
        if (!s.interstitial) continue;
        SCOPED_TRACE(std::string(s.scene) + " -> " + s.cover);
        open(s);
        s.enter(*this);
        net.calls.clear();
        s.leave(*this);
        EXPECT_EQ(loadCalls(AdFormat::Interstitial), 1) << "none loaded: the way out asks for one";
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 0);
        seconds(5 - 1.0 / 60);
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 0);
        frames(1);
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 1) << "shown 5 s after the way out";

        open(s);
        s.enter(*this);
        net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, true);
        net.calls.clear();
        s.leave(*this);
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 1) << "loaded: shown at once";
        seconds(6);
        EXPECT_EQ(showCalls(AdFormat::Interstitial), 1) << "and no second show later";
    }
}

TEST_F(ScreenFlowTest, EveryWayOutLeavesItsCoverWithTheRectangleAndMovesOnTenSecondsLater) {
    for (const Screen& s : screens()) {
        if (!s.leave) continue;
        SCOPED_TRACE(std::string(s.scene) + " -> " + s.cover);
        open(s);
        s.enter(*this);
        ASSERT_FALSE(isShown(s.cover));
        net.calls.clear();
        s.leave(*this);
        ASSERT_TRUE(isShown(s.cover));
        Object& cover = need(s.cover);
        ASSERT_NE(cover.get<MrecControl>(), nullptr) << "the cover carries the medium rectangle";
        Object* texts = cover.findDescendant("LoadingText");
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(texts->get<Label>()->text(), "Fetching Data");
        EXPECT_GE(mrecCalls(), 1) << "the rectangle is asked for or shown";

        const std::string here = scene();
        seconds(10 - 1.0 / 60);
        EXPECT_EQ(scene(), here);
        EXPECT_TRUE(isShown(s.cover));
        frames(1);
        if (s.next) {
            EXPECT_EQ(scene(), s.next) << "10 s after the way out";
        } else {
            EXPECT_EQ(scene(), here);
            EXPECT_FALSE(isShown(s.cover)) << "back to play 10 s after resume";
        }
    }
}

}  // namespace cs::test
