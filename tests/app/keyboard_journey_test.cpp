// A new player's way with the keyboard alone: consent, splash, main menu, Play, the intro
// (skipped), career, garage, level 1 won, and back to the menu. Every button is pressed by
// Enter or Escape as the runner's `key:` actions press them, and only once the focus shows on
// the button a player would want; the driving goes through the bot's axes, which is what the
// arrow keys hold.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ads_wiring.h"
#include "services/ad_network_local.h"
#include "bot.h"
#include "engine/key_bindings.h"
#include "session.h"

namespace cs::app {
namespace {

class KeyboardJourney : public ::testing::Test {
protected:
    KeyboardJourney() : session(options()) { session.begin(); }
    static RunOptions options() {
        RunOptions o;
        o.seed = 1;
        return o;
    }
    void key(const std::string& name) { session.apply({session.realTime(), "key", name, 0, "key:" + name}); }
    std::string focused() {
        const Button* b = session.engine().ui().focused();
        return b ? b->object().name() : std::string();
    }
    // Waits until Enter would press `button`, then presses Enter.
    void enterOn(const std::string& button, double within = 30) {
        const double until = session.realTime() + within;
        while (focused() != button && session.realTime() < until) session.step();
        ASSERT_EQ(focused(), button) << "in " << session.engine().activeScene();
        key("Return");
        session.step();
    }
    void escapeOn(const std::string& button, double within = 30) {
        const double until = session.realTime() + within;
        auto back = [&] {
            const Button* b = session.engine().ui().backButton();
            return b ? b->object().name() : std::string();
        };
        while (back() != button && session.realTime() < until) session.step();
        ASSERT_EQ(back(), button) << "in " << session.engine().activeScene();
        key("Escape");
        session.step();
    }
    void waitForScene(const std::string& scene, double within = 30) {
        const double until = session.realTime() + within;
        while (session.engine().activeScene() != scene && session.realTime() < until) session.step();
        ASSERT_EQ(session.engine().activeScene(), scene);
    }

    Session session;
};

TEST_F(KeyboardJourney, FromTheConsentToALevelWonAndBackToTheMenu) {
    ASSERT_NO_FATAL_FAILURE(enterOn("onYesClick_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Main_menu screen"));
    ASSERT_NO_FATAL_FAILURE(enterOn("play_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Game_intro"));
    ASSERT_NO_FATAL_FAILURE(enterOn("skipBtn", 60));
    ASSERT_NO_FATAL_FAILURE(enterOn("Continue_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Main_menu screen"));
    // The mode selection opens on its main button, career; the arrows reach free mode and back.
    ASSERT_NO_FATAL_FAILURE(enterOn("modeSelection_btn[2]"));
    ASSERT_NO_FATAL_FAILURE(enterOn("select"));
    ASSERT_NO_FATAL_FAILURE(enterOn("level_btn[0]"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Game_Play"));
    ASSERT_NO_FATAL_FAILURE(enterOn("ok_btn"));

    // At the wheel the bot holds the axes; every button it wants goes through the keys: Enter
    // when the focus is on it (the work at hand takes the focus by itself), Tab until it is.
    BotOptions bot;
    bot.level = 1;
    int enters = 0;
    bot.press = [&](Object& button) {
        if (focused() == button.name()) {
            key("Return");
            ++enters;
            return true;
        }
        key("Tab");
        return false;
    };
    const BotOutcome out = Bot(session, bot).play();
    EXPECT_TRUE(out.won);
    EXPECT_GE(enters, 5) << "the five stops of level 1 are placed with Enter";
    ASSERT_NO_FATAL_FAILURE(waitForScene("End level screen"));

    // HOME is the level end's way back.
    ASSERT_NO_FATAL_FAILURE(escapeOn("menu_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Main_menu screen"));
    EXPECT_EQ(session.engine().state().getInt("HighestLevel", 0), 1) << "level 1 cleared: level 2 open";
    EXPECT_EQ(session.engine().state().getInt("TotalCash", 0), 500);
}

TEST_F(KeyboardJourney, ArrowsAndTabMoveTheFocusAndEscapeOpensAndClosesTheExitPanelOnKeysAndPad) {
    ASSERT_NO_FATAL_FAILURE(enterOn("onYesClick_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Main_menu screen"));
    const double until = session.realTime() + 30;
    while (focused() != "play_btn" && session.realTime() < until) session.step();
    struct Step {
        const char* key;
        const char* focus;  // afterwards
    };
    // The menu column: PLAY, GARAGE, SETTINGS, then Daily Gift beside Bonus Coins.
    const Step steps[] = {{"Down", "goToGerageShop_btn"},      {"PadDPadDown", "show_setting_btn"},
                          {"Down", "show_daily_reward_btn"},   {"Right", "show_WATCHVideoPanel_btn"},
                          {"Left", "show_daily_reward_btn"},   {"Up", "show_setting_btn"},
                          {"Tab", "show_daily_reward_btn"},    {"PadLeftShoulder", "show_setting_btn"},
                          {"PadDPadUp", "goToGerageShop_btn"}, {"Up", "play_btn"},
                          {"s", "goToGerageShop_btn"},         {"w", "play_btn"}};
    for (const Step& s : steps) {
        key(s.key);
        session.step();
        EXPECT_EQ(focused(), s.focus) << "after " << s.key;
    }
    // Escape on the menu asks whether to exit; its NO has the focus and B is Escape too.
    key("Escape");
    session.step();
    session.step();
    EXPECT_EQ(focused(), "no_btn");
    key("PadB");
    session.step();
    session.step();
    EXPECT_EQ(focused(), "play_btn");
    EXPECT_FALSE(session.engine().device().quitRequested());
}

// The mini-map's north-up or heading-up choice, from the menu's settings on the pad alone: the
// shoulder buttons reach it, A flips it, B closes the panel.
TEST_F(KeyboardJourney, TheSettingsMiniMapChoiceIsReachedAndFlippedOnThePad) {
    ASSERT_NO_FATAL_FAILURE(enterOn("onYesClick_btn"));
    ASSERT_NO_FATAL_FAILURE(waitForScene("Main_menu screen"));
    const double until = session.realTime() + 30;
    while (focused() != "play_btn" && session.realTime() < until) session.step();
    for (const char* k : {"PadDPadDown", "PadDPadDown"}) {
        key(k);
        session.step();
    }
    ASSERT_EQ(focused(), "show_setting_btn");
    key("PadA");
    session.step();
    session.step();
    ASSERT_EQ(focused(), "hide_setting_btn");
    for (int i = 0; i < 20 && focused() != "minimapHeading_btn"; ++i) {
        key("PadRightShoulder");
        session.step();
    }
    ASSERT_EQ(focused(), "minimapHeading_btn");
    EXPECT_EQ(session.engine().state().getInt("MinimapHeadingUp", 0), 0);
    key("PadA");
    session.step();
    EXPECT_EQ(session.engine().state().getInt("MinimapHeadingUp", 0), 1);
    ASSERT_NO_FATAL_FAILURE(escapeOn("hide_setting_btn"));
    session.step();
    EXPECT_EQ(focused(), "show_setting_btn") << "back on the button that opened the settings";
}

// The pad alone with every ad on: the app-open ad at the splash, the interstitials of the menus
// and the pause menu's medium rectangle come and go, and A (on an ad: its ring, which starts on
// what gets the player back to the game) is all it takes to reach the level; Start pauses it and
// the pause menu's Home leaves it.
TEST(PadJourney, WithAdsOnAGetsPastEveryAdToTheLevelAndStartPausesItForHome) {
    RunOptions o;
    o.seed = 1;
    Session s(o);
    installAds(s, "ready");
    s.begin();
    Engine& e = s.engine();
    auto* ads = dynamic_cast<LocalAdNetwork*>(e.service<AdNetwork>());
    ASSERT_NE(ads, nullptr);
    auto adUp = [&] {
        for (const AdOverlay& ov : ads->overlays())
            if (ov.focus != AdOverlay::Focus::None) return true;
        return false;
    };
    auto pad = [&](const char* k) {
        s.apply({s.realTime(), "key", k, 0, std::string("key:") + k});
        s.step();
        s.step();
    };
    auto name = [](const Button* b) { return b ? b->object().name() : std::string(); };
    int adsClosed = 0;
    // Waits until A (or a back key) would press `button`, pressing A on every ad met meanwhile.
    auto padOn = [&](const std::string& button, const char* k = "PadA", double within = 60) {
        const double until = s.realTime() + within;
        for (;;) {
            if (adUp()) {
                pad("PadA");
                for (int i = 0; i < 3; ++i) s.step();
                ASSERT_FALSE(adUp()) << "A closes the ad on screen in " << e.activeScene();
                ++adsClosed;
                continue;
            }
            const std::string at = isBackKey(k) ? name(e.ui().backButton()) : name(e.ui().focused());
            if (at == button) break;
            ASSERT_LT(s.realTime(), until) << "no " << button << " in " << e.activeScene() << " (at '" << at << "')";
            s.step();
        }
        pad(k);
    };
    auto scene = [&](const std::string& want, double within = 60) {
        const double until = s.realTime() + within;
        while (e.activeScene() != want && s.realTime() < until) {
            if (adUp()) {
                pad("PadA");
                ++adsClosed;
            }
            s.step();
        }
        ASSERT_EQ(e.activeScene(), want);
    };
    ASSERT_NO_FATAL_FAILURE(padOn("onYesClick_btn"));
    ASSERT_NO_FATAL_FAILURE(scene("Main_menu screen"));
    ASSERT_NO_FATAL_FAILURE(padOn("play_btn"));
    ASSERT_NO_FATAL_FAILURE(scene("Game_intro"));
    ASSERT_NO_FATAL_FAILURE(padOn("skipBtn"));
    ASSERT_NO_FATAL_FAILURE(padOn("Continue_btn"));
    ASSERT_NO_FATAL_FAILURE(scene("Main_menu screen"));
    ASSERT_NO_FATAL_FAILURE(padOn("modeSelection_btn[2]"));
    ASSERT_NO_FATAL_FAILURE(padOn("select"));
    ASSERT_NO_FATAL_FAILURE(padOn("level_btn[0]"));
    ASSERT_NO_FATAL_FAILURE(scene("Game_Play"));
    ASSERT_NO_FATAL_FAILURE(padOn("ok_btn"));
    ASSERT_NO_FATAL_FAILURE(padOn("pause_btn", "PadStart"));
    ASSERT_NO_FATAL_FAILURE(padOn("resume_btn"));
    ASSERT_NO_FATAL_FAILURE(padOn("pause_btn", "PadStart"));
    pad("PadDPadDown");
    pad("PadDPadDown");
    ASSERT_NO_FATAL_FAILURE(padOn("menu_btn"));
    ASSERT_NO_FATAL_FAILURE(scene("Main_menu screen"));
    int appOpens = 0, interstitials = 0;
    for (const auto& r : ads->records())
        if (r.event == "hidden") (r.format == AdFormat::AppOpen ? appOpens : interstitials) += 1;
    EXPECT_GE(appOpens, 1) << "the splash's app-open ad, closed by A";
    EXPECT_GE(interstitials, 3) << "the menus' and the pause menu's interstitials, closed by A";
    EXPECT_EQ(adsClosed, appOpens + interstitials) << "every full-screen ad went by A";
}

// The maker's other games are a button like the others: Tab reaches the promotion's open button
// on the main menu and on the level end, won or lost, and Enter there opens the game on display.
TEST(CrossPromotionKeys, TabReachesThePromotionAndEnterOpensTheGameOnDisplay) {
    struct Case {
        const char* scene;
        std::vector<std::string> statics;
        const char* open;
    };
    const Case cases[] = {
        {"Main_menu screen", {}, "CrossPromotion_open_btn"},
        {"End level screen", {"GameManager.is_complete=true", "GameManager.i_score=500"}, "CrossPromotionTwo_open_btn"},
        {"End level screen", {"GameManager.is_complete=false"}, "CrossPromotionTwo_open_btn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.statics.empty() ? "" : " " + c.statics[0]));
        RunOptions o;
        o.seed = 1;
        o.scene = c.scene;
        for (const std::string& text : c.statics) {
            std::string err;
            o.statics.push_back(*parseStatic(text, err));
        }
        Session s(o);
        installAds(s, "none");  // the deployment settings name the promoted games
        s.begin();
        for (int i = 0; i < 120; ++i) s.step();
        auto focused = [&] {
            const Button* b = s.engine().ui().focused();
            return b ? b->object().name() : std::string();
        };
        ASSERT_NE(focused(), "");
        for (int i = 0; i < 20 && focused() != c.open; ++i) {
            s.apply({s.realTime(), "key", "Tab", 0, "key:Tab"});
            s.step();
        }
        ASSERT_EQ(focused(), c.open);
        const std::size_t pages = s.engine().device().openedPages().size();
        s.apply({s.realTime(), "key", "Return", 0, "key:Return"});
        s.step();
        ASSERT_EQ(s.engine().device().openedPages().size(), pages + 1) << "Enter opens the game's page";
        EXPECT_EQ(s.engine().activeScene(), c.scene) << "and leaves the screen where it was";
    }
}

TEST(KeyTable, TheReadmeControlsTableIsTheKeyTable) {
    std::ifstream readme(CURBSIDE_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(controlsTable()), std::string::npos) << "README.md should hold, as it stands:\n"
                                                             << controlsTable();
}

}  // namespace
}  // namespace cs::app
