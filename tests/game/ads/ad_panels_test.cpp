/*
 * Drives the loading panel, the rotating cross promotion and the start of in-game ads, first
 * without an ad manager and then against a scripted network. Panels are built inactive, wired up
 * and only then activated, because being shown is what starts their texts, pictures and requests.
 * Time passes in frames at 60 a second, and the checks read labels, enabled images or the
 * network's list of calls. That list grows through a test, so its counts are running totals.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/ads/ad_panels.h"
#include "services/in_game_ads.h"
#include "support/ads_fixture.h"
#include "support/game_harness.h"

namespace cs::test {

// An empty scene is enough: each test creates its own objects, and no ad manager is around to
// answer the panels.
class AdPanelsTest : public GameHarness {
protected:
    void SetUp() override {
        engine.addScene("t", nullptr);
        engine.loadSceneNow(0);
    }
};

TEST_F(AdPanelsTest, LoadingPanelRunsItsTextsAndPercentageWithoutAnAdManager) {
    Object& panel = engine.world().create("loading");
    panel.setActive(false);
    auto& mrec = panel.add<MrecControl>();
    auto& text = engine.world().create("LoadingText", &panel).add<Label>();
    auto& pct = engine.world().create("precntageText", &panel).add<Label>();
    auto& bar = engine.world().create("slider", &panel).add<Slider>();
    bar.maxValue = 100;
    mrec.LoadingText = &text;
    mrec.precntageText = &pct;
    mrec.slider = &bar;
    panel.setActive(true);
    EXPECT_EQ(text.text(), "Fetching Data");
    // The extra frame carries the clock just past the 3 s mark. Six more seconds then reach the
    // last text.
    frames(60 * 3 + 1);
    EXPECT_EQ(text.text(), "Loading Garbage Cans");
    frames(60 * 6);
    EXPECT_EQ(text.text(), "Loading Complete");
    // The percentage rounds up: 40 stays 40%, while 40.01 already reads 41%.
    const std::pair<float, const char*> cases[] = {{40, "40%"}, {40.01f, "41%"}, {56.2f, "57%"}, {0, "0%"}};
    for (auto [v, s] : cases) {
        bar.setValue(v);
        frames(1);
        EXPECT_EQ(pct.text(), s) << v;
    }
    panel.setActive(false);
    panel.setActive(true);
    EXPECT_EQ(text.text(), "Fetching Data") << "shown again, the texts start over";
}

TEST_F(AdPanelsTest, CrossPromotionRotatesAndOpensTheGameOnDisplay) {
    Object& panel = engine.world().create("cross");
    panel.setActive(false);
    auto& cp = panel.add<CrossPromotion>();
    cp.changeTime = 5;
    std::vector<Image*> pics;
    for (int i = 0; i < 3; ++i) {
        auto& img = engine.world().create("game" + std::to_string(i), &panel).add<Image>();
        pics.push_back(&img);
        cp.cpManger.push_back({&img, "https://example.org/game" + std::to_string(i)});
    }
    // Gives the index of the picture on display, or -1 when none or several are enabled, so an
    // overlap fails the order check too.
    auto shownIndex = [&] {
        int n = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (pics[i]->enabled()) n = i, ++count;
        return count == 1 ? n : -1;
    };
    panel.setActive(true);
    frames(1);
    std::vector<int> order{shownIndex()};
    for (int step = 0; step < 3; ++step) {
        // Two frames beyond the change time make sure the change has happened, without coming near
        // the next one.
        frames(5 * 60 + 2);
        order.push_back(shownIndex());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    frames(5 * 60 + 2);
    ASSERT_EQ(shownIndex(), 1);
    // Opening the page must use the picture now visible, index 1, and not the one due next.
    cp.OpenCPGame();
    EXPECT_EQ(engine.device().openedPages().back(), "https://example.org/game1");
    frames(5 * 60 + 2);
    EXPECT_EQ(shownIndex(), 1) << "the next change shows the same game once more";
    frames(5 * 60 + 2);
    EXPECT_EQ(shownIndex(), 2);
    // The counter holds the place after the picture shown: with index 2 on display it stands at 3,
    // one past the end of the list.
    EXPECT_EQ(CrossPromotion::imageCounter, 3);
    EXPECT_EQ(CrossPromotionTwo::imageCounter, 0) << "the two panel classes keep their own places";
}

TEST_F(AdPanelsTest, InGameAdsGetTheCameraAndStart) {
    LocalInGameAds placements;
    engine.provide<InGameAdPlacements>(&placements);
    Object& cam = engine.world().create("cam");
    cam.setActive(false);
    auto& camera = cam.add<Camera>();
    // The camera is handed over before activation, so the placements get it when they start.
    cam.add<InGameAdInit>().mainCamera = &camera;
    cam.setActive(true);
    frames(1);
    EXPECT_TRUE(placements.started());
    EXPECT_EQ(placements.mainCamera(), &camera);
}

using AdPanelsWithManagerTest = AdsTest;

TEST_F(AdPanelsWithManagerTest, LoadingPanelAsksForTheRectangleAndShowsItFourSecondsLater) {
    startInitialised();
    Object& panel = engine.world().create("loading");
    panel.setActive(false);
    panel.add<MrecControl>();
    panel.setActive(true);
    EXPECT_EQ(net.callsOf("createAdView").size(), 1u) << "not loaded yet: a load is requested";
    net.fireLoaded(AdFormat::MRec, cfg.mrecAdUnitIdLeft);
    // The two waits straddle the 4 s mark: nothing at 3.9 s, shown by 4.1 s.
    seconds(3.9);
    EXPECT_TRUE(net.callsOf("showAdView").empty());
    seconds(0.2);
    EXPECT_EQ(net.callsOf("showAdView").size(), 1u);
    panel.setActive(false);
    EXPECT_EQ(net.callsOf("hideAdView").size(), 1u);
    panel.setActive(true);
    EXPECT_EQ(net.callsOf("showAdView").size(), 2u) << "loaded now: shown at once";
}

}  // namespace cs::test
