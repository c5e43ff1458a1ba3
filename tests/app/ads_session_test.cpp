// The ads end to end: the runner's session on the real gameplay scene with the local network.
#include <gtest/gtest.h>

#include <cmath>

#include "ads_wiring.h"
#include "engine/ui.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "game/core/saved_keys.h"
#include "game/statics.h"
#include "session.h"

namespace cs::test {

class AdsSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<app::Session> session;

    void startCareer(const std::string& ads, int level = 3) {
        resetGameStatics();
        app::RunOptions o;
        o.scene = "Game_Play";
        o.ads = ads;
        o.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{level}}, {"SelectIem", int32_t{0}}};
        session = std::make_unique<app::Session>(o);
        app::installAds(*session, ads);
        session->begin();
    }
    // Steps until the simulated real time reaches t.
    void until(double t) {
        while (session->realTime() < t - 1e-9) session->step();
    }
    void act(const std::string& verb) {
        app::ScriptedAction a;
        a.verb = "ad";
        a.target = verb;
        a.text = "ad:" + verb;
        session->apply(a);
    }
    nlohmann::json ads() { return session->dump()["ads"]; }
    bool overlay(const std::string& kind) {
        const nlohmann::json dump = ads();
        for (const auto& o : dump["overlays"])
            if (o["kind"] == kind) return true;
        return false;
    }
    std::vector<double> times(const std::string& event, const std::string& format) {
        std::vector<double> out;
        const nlohmann::json dump = ads();
        for (const auto& r : dump["records"])
            if (r["event"] == event && r["format"] == format) out.push_back(r["realTime"].get<double>());
        return out;
    }
    Engine& engine() { return session->engine(); }
    std::string adloadText() {
        Object* o = engine().world().findAny("Adload");
        return o && o->shown() ? o->get<Label>()->text() : "";
    }
};

TEST_F(AdsSessionTest, CareerLevelShowsTheBannerTheNoticeAndTheGameplayInterstitialAgainAfterClose) {
    startCareer("ready");
    until(3.9);
    EXPECT_FALSE(overlay("banner")) << "asked for at the start, shown 4 s later";
    until(4.1);
    EXPECT_TRUE(overlay("banner"));

    until(64.9);
    EXPECT_EQ(adloadText(), "");
    until(65.1);
    EXPECT_EQ(adloadText(), "Ad is loading in .... 3");
    until(66.6);
    EXPECT_EQ(adloadText(), "Ad is loading in .... 2");
    until(68.1);
    EXPECT_EQ(adloadText(), "Ad is loading in .... 1");
    until(69.6);
    EXPECT_EQ(adloadText(), "");
    until(70.9);
    EXPECT_FALSE(overlay("interstitial"));
    until(71.1);
    EXPECT_TRUE(overlay("interstitial"));
    EXPECT_FALSE(engine().foreground()) << "the full-screen ad takes the app away";
    const double gameTime = engine().clock().time();
    until(80);
    EXPECT_EQ(engine().clock().time(), gameTime) << "the game stands still behind the ad";

    act("close");
    until(80.1);
    EXPECT_TRUE(engine().foreground());
    EXPECT_FALSE(overlay("interstitial"));
    EXPECT_FALSE(AdmobAdsManager::OppenApp_Not_Shown) << "the return consumed the flag";
    EXPECT_TRUE(times("show", "appOpen").empty()) << "no app-open ad on the return from the interstitial";

    // The sequence runs again from the close: the next interstitial 71 s later.
    until(80 + 70.9);
    EXPECT_FALSE(overlay("interstitial"));
    until(80 + 71.1);
    EXPECT_TRUE(overlay("interstitial"));
    EXPECT_EQ(times("impression", "interstitial").size(), 2u);
}

// Pause pressed in the frame the gameplay interstitial closes: the ad runs the clock as it goes,
// the game stays paused under the pause panel all the same, and Resume runs it again.
TEST_F(AdsSessionTest, PausePressedAsTheGameplayAdClosesKeepsTheGamePaused) {
    for (const char* order : {"ad first", "pause first"}) {
        SCOPED_TRACE(order);
        startCareer("ready");
        until(72);
        ASSERT_TRUE(overlay("interstitial"));
        Button& pause = *engine().world().find("pause_btn")->get<Button>();
        if (std::string(order) == "ad first") act("close");
        pause.click();
        if (std::string(order) == "pause first") act("close");
        session->step();
        EXPECT_FALSE(overlay("interstitial"));
        ASSERT_TRUE(engine().world().find("pause_panel"));
        EXPECT_EQ(engine().clock().timeScale(), 0) << "the ad ran the clock under the pause panel";
        const double gameTime = engine().clock().time();
        until(75);
        EXPECT_EQ(engine().clock().time(), gameTime);
        // Resume leaves the pause behind the cover, with the interstitial it offers on top: the
        // cover runs out once that ad is closed and play goes on.
        ASSERT_TRUE(engine().world().find("resume_btn")->get<Button>()->click());
        EXPECT_EQ(engine().clock().timeScale(), 1);
        session->step();
        if (overlay("interstitial")) act("close");
        until(90);
        EXPECT_EQ(engine().clock().timeScale(), 1);
        EXPECT_FALSE(engine().world().find("pause_panel")) << "still paused after the cover";
        EXPECT_GT(engine().clock().time(), gameTime + 9);
    }
}

TEST_F(AdsSessionTest, FailingLoadsRetryOnTheBackOffAndStandStillWhilePaused) {
    startCareer("fail");
    until(30);
    // Each retry is the back-off after the failure, which itself comes 0.5 s after its request.
    std::vector<double> loads = times("load", "interstitial");
    ASSERT_EQ(loads.size(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(loads[i] - loads[i - 1], 0.5 + std::pow(2, i), 1.0 / 30) << "retry " << i;
    EXPECT_EQ(times("load", "rewarded").size(), loads.size()) << "the rewarded video retries alike";

    engine().clock().setTimeScale(0);  // the pause menu's freeze
    const std::size_t before = times("load", "interstitial").size();
    until(200);
    EXPECT_EQ(times("load", "interstitial").size(), before);
    // The pending 16 s retry was due 2 s of game time after the freeze.
    engine().clock().setTimeScale(1);
    until(201.5);
    EXPECT_EQ(times("load", "interstitial").size(), before);
    until(202.5);
    EXPECT_EQ(times("load", "interstitial").size(), before + 1);
}

TEST_F(AdsSessionTest, RewardedVideoGrantsOncePerEarnedRewardAndNothingWhenClosedEarly) {
    startCareer("ready");
    until(2);
    AdmobAdsManager& m = *AdmobAdsManager::Instance.get();
    ASSERT_TRUE(m.IsRewardedAdReady());
    keys::TotalCash.set(engine().state(), 50);
    keys::giveReward.set(engine().state(), 11);

    m.ShowRewardedVideoBtnEvent();
    until(4);
    ASSERT_TRUE(overlay("rewarded"));
    act("close");  // before the end of the countdown
    until(5);
    EXPECT_EQ(keys::TotalCash.get(engine().state()), 50);
    EXPECT_TRUE(engine().foreground());

    ASSERT_TRUE(m.IsRewardedAdReady());
    m.ShowRewardedVideoBtnEvent();
    until(6);
    act("watch");
    until(7);
    EXPECT_EQ(keys::TotalCash.get(engine().state()), 250);
    EXPECT_FALSE(overlay("rewarded"));
    EXPECT_EQ(times("reward", "rewarded").size(), 1u);
    until(30);
    EXPECT_EQ(keys::TotalCash.get(engine().state()), 250) << "exactly once";
}

TEST_F(AdsSessionTest, ClicksAreReportedAndModesAreChecked) {
    startCareer("ready");
    until(5);
    act("click");  // the banner
    until(5.1);
    EXPECT_EQ(times("click", "banner").size(), 1u);
    EXPECT_TRUE(AdmobAdsManager::OppenApp_Not_Shown);

    app::RunOptions o;
    app::Session none(o);
    app::installAds(none, "none");
    none.begin();
    none.step();
    EXPECT_EQ(none.engine().world().findAny("AdmobAdsManager"), nullptr);
    app::ScriptedAction a;
    a.verb = "ad";
    a.target = "close";
    EXPECT_THROW(none.apply(a), app::UsageError);
    EXPECT_THROW(app::installAds(none, "sometimes"), app::UsageError);
}

}  // namespace cs::test
