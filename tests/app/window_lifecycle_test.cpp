// The window's state on the session the window runs: losing the focus pauses play and shows no
// ad; minimising is leaving the app, frames stop, and the return shows the app-open ad.
#include "window_lifecycle.h"

#include <gtest/gtest.h>

#include "ads_wiring.h"
#include "engine/ui.h"
#include "services/ad_network.h"
#include "session.h"

namespace cs::test {

namespace {

struct PlayingLevel {
    app::Session session;
    app::WindowLifecycle window{session.engine()};

    static app::RunOptions options() {
        app::RunOptions o;
        o.scene = "Game_Play";
        o.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{2}}};
        std::string error;
        o.actions.push_back(*app::parseAction("4:click:ok_btn", error));
        return o;
    }
    PlayingLevel() : session(options()) {
        app::installAds(session, "ready");
        session.begin();
        steps(6.0);
    }
    Engine& engine() { return session.engine(); }
    void steps(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) session.step();
    }
    bool shown(const char* name) {
        Object* o = engine().world().findAny(name);
        return o && o->shown();
    }
    int adsOf(AdOverlay::Kind kind) {
        int n = 0;
        for (const AdOverlay& o : engine().service<AdNetwork>()->overlays()) n += o.kind == kind;
        return n;
    }
    int pauses() {
        int n = 0;
        for (const auto& e : session.analytics().events()) n += e.name == "gamePlay_pause";
        return n;
    }
};

}  // namespace

TEST(WindowLifecycleTest, LosingFocusOpensThePausePanelAndShowsNoAd) {
    PlayingLevel p;
    ASSERT_EQ(p.engine().clock().timeScale(), 1) << "the countdown runs";
    ASSERT_FALSE(p.shown("pause_panel"));

    p.window.focusLost();
    p.steps(1);
    EXPECT_TRUE(p.shown("pause_panel"));
    EXPECT_EQ(p.engine().clock().timeScale(), 0);
    EXPECT_TRUE(p.engine().foreground());
    EXPECT_EQ(p.adsOf(AdOverlay::Kind::AppOpen), 0);
    // Losing it again while paused presses nothing more.
    p.window.focusLost();
    EXPECT_EQ(p.pauses(), 1);
}

TEST(WindowLifecycleTest, MinimisingStopsFramesAndTheReturnShowsTheAppOpenAd) {
    PlayingLevel p;
    p.window.hidden();
    EXPECT_FALSE(p.engine().foreground());
    const double gameTime = p.engine().clock().time();
    p.steps(2);
    EXPECT_EQ(p.engine().clock().time(), gameTime) << "no frame runs while minimised";
    p.window.focusLost();  // a minimised window loses its focus too: nothing to pause
    EXPECT_EQ(p.pauses(), 0);

    p.window.shown();
    EXPECT_EQ(p.adsOf(AdOverlay::Kind::AppOpen), 1);
    // The full-screen ad keeps the game in the background until it closes.
    p.steps(0.1);
    EXPECT_FALSE(p.engine().foreground());
}

}  // namespace cs::test
