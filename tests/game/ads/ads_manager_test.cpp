// The ad manager against a scripted network: start-up, set-up order, retries, hidden handlers,
// the reward table and the return to the foreground.
#include "game/ads/reward_targets.h"
#include "game/core/saved_keys.h"
#include "support/ads_fixture.h"

namespace cs::test {

using AdsManagerTest = AdsTest;
using Call = FakeAdNetwork::Call;

// Each geography gets an engine and services of its own, so the recorded calls belong to that
// start alone. Only Gdpr counts as the consent region; Unknown is treated like Others.
TEST_F(AdsManagerTest, StartUpHandsOverTheKeyAndStartsAttributionByConsentGeography) {
    struct Case {
        ConsentGeography geo;
        bool debug;
        bool region;
        const char* line;
    };
    for (const Case& c :
         {Case{ConsentGeography::Gdpr, true, true, "This is an EU User ---- Show Consent Form"},
          Case{ConsentGeography::Others, false, false, "This is not an EU User  ---- Hide Consent Form"},
          Case{ConsentGeography::Unknown, false, false, "This is not an EU User  ---- Hide Consent Form"}}) {
        SCOPED_TRACE(static_cast<int>(c.geo));
        Engine e;
        FakeAdNetwork n;
        FakeAttribution a;
        n.configuration.consentGeography = c.geo;
        // The services are provided before the scene loads, since the ad manager is added there
        // only if a network exists.
        e.provide<AdNetwork>(&n);
        e.provide<AttributionService>(&a);
        e.provide<DeployConfig>(&cfg);
        Log::clearCaptured();
        // These flags are static and outlive an engine. Setting both to true first proves that
        // start-up clears them.
        AdmobAdsManager::SpecialInterstitial = AdmobAdsManager::OppenApp_Not_Shown = true;
        e.addScene("first", [](Engine& en) { addAdManager(en); });
        e.loadSceneNow(0);
        e.frame(1.0 / 60);

        ASSERT_TRUE(AdmobAdsManager::Instance);
        EXPECT_FALSE(AdmobAdsManager::SpecialInterstitial);
        EXPECT_FALSE(AdmobAdsManager::OppenApp_Not_Shown);
        // The whole list is compared, so one early load or a swapped order would fail. The key has
        // to be set before initialisation begins.
        EXPECT_EQ(n.calls, (std::vector<Call>{{"setSdkKey", {}, {}, cfg.sdkKey}, {"initializeSdk"}}))
            << "no load before the network is initialised";
        EXPECT_EQ(a.preInitKeys, std::vector<std::string>{cfg.attributionAppKey});
        ASSERT_EQ(a.inits.size(), 1u);
        EXPECT_EQ(a.inits[0].first, cfg.attributionAppKey);
        EXPECT_EQ(a.inits[0].second.debugMode, c.debug);
        EXPECT_TRUE(a.inits[0].second.logging);
        EXPECT_EQ(a.inits[0].second.consentRegion, c.region);
        // The region is marked once for Gdpr and not at all for the others, besides being passed
        // in the options.
        EXPECT_EQ(a.consentRegionMarks, c.region ? 1 : 0);
        auto lines = Log::captured();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

TEST_F(AdsManagerTest, ManagerSurvivesSceneLoadsAndIsPlacedOnce) {
    AdmobAdsManager& m = startManager();
    addAdManager(engine);  // a first scene loaded again must not add a second one
    ASSERT_TRUE(engine.loadScene("second"));
    frames(2);
    // The same address after the load shows that the manager itself was carried over, not replaced
    // by a new one.
    EXPECT_EQ(AdmobAdsManager::Instance.get(), &m);
    EXPECT_EQ(engine.world().findAllAny("AdmobAdsManager").size(), 1u);

    Engine bare;  // without an ad network there is no ad manager
    addAdManager(bare);
    EXPECT_EQ(bare.world().findAny("AdmobAdsManager"), nullptr);
}

TEST_F(AdsManagerTest, InitialisedEventSetsUpTheFormatsInOrderWithTheirFirstLoads) {
    AdmobAdsManager& m = startManager();
    EXPECT_FALSE(m.IsInterstitialAdReady());
    // Handlers are attached when initialisation finishes, so a report before that is lost and the
    // flag stays false.
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);  // nobody listens yet
    EXPECT_FALSE(m.isBannerShowing);
    // Start-up calls are dropped here, leaving only what the initialised event causes.
    net.calls.clear();

    net.finishInit();
    const auto pos = [](AdViewPosition p) { return std::to_string(static_cast<int>(p)); };
    // Order and arguments are both fixed: the rectangle first, then interstitial, rewarded, banner
    // with its two settings, and app-open last. The settings come after the create of the banner
    // they belong to.
    EXPECT_EQ(net.calls, (std::vector<Call>{
                             {"createAdView", AdFormat::MRec, cfg.mrecAdUnitIdLeft, pos(AdViewPosition::BottomRight)},
                             {"load", AdFormat::Interstitial, cfg.interstitialAdUnitId},
                             {"load", AdFormat::Rewarded, cfg.rewardedAdUnitId},
                             {"createAdView", AdFormat::Banner, cfg.bannerAdUnitId, pos(AdViewPosition::TopRight)},
                             {"extra", {}, cfg.bannerAdUnitId, "adaptive_banner=true"},
                             {"background", {}, cfg.bannerAdUnitId, "0,0,0,1"},
                             {"load", AdFormat::AppOpen, cfg.appOpenAdUnitId},
                         }));
    // The app-open format has no loaded or load-failed handler.
    EXPECT_FALSE(net.events(AdFormat::AppOpen).loaded);
    EXPECT_FALSE(net.events(AdFormat::AppOpen).loadFailed);
    EXPECT_TRUE(net.events(AdFormat::AppOpen).hidden);
}

// Both full-screen formats go through the same schedule, and each keeps its own counter of
// failures.
TEST_F(AdsManagerTest, LoadFailuresRetryOnTheBackOffInGameTime) {
    struct Format {
        AdFormat f;
        std::string id;
        // A pointer to member lets one loop read the counter that belongs to the format under
        // test.
        int32_t AdmobAdsManager::*counter;
        const char* text;
    };
    AdmobAdsManager& m = startInitialised();
    for (const Format& fm :
         {Format{AdFormat::Interstitial, cfg.interstitialAdUnitId, &AdmobAdsManager::interstitialRetryAttempt,
                 "Interstitial failed to load with error code: NoFill"},
          Format{AdFormat::Rewarded, cfg.rewardedAdUnitId, &AdmobAdsManager::rewardedRetryAttempt,
                 "Rewarded ad failed to load with error code: NoFill"}}) {
        SCOPED_TRACE(std::string(adFormatKey(fm.f)));
        // Fails once, then checks that the retry comes exactly `delay` seconds later.
        auto failAndExpectRetryAfter = [&](int delay) {
            const int before = loads(fm.f);
            net.fireLoadFailed(fm.f, fm.id, AdErrorCode::NoFill);
            // All but the last frame of the delay pass first, then that one frame. For 2 s this
            // means no load through frame 119 and one load at frame 120.
            frames(delay * 60 - 1);
            EXPECT_EQ(loads(fm.f), before) << "retry too early for delay " << delay;
            frames(1);
            EXPECT_EQ(loads(fm.f), before + 1) << "retry missing for delay " << delay;
        };
        // The wait doubles with each failure and stops growing at 64 s from the sixth on. The
        // counter itself isn't capped: seven failures leave it at 7.
        for (int delay : {2, 4, 8, 16, 32, 64, 64}) failAndExpectRetryAfter(delay);
        EXPECT_EQ(m.*fm.counter, 7);
        EXPECT_TRUE(logged(fm.text));

        // A successful load sets the counter back to 0, so the next failure waits 2 s again rather
        // than 64.
        net.fireLoaded(fm.f, fm.id);
        EXPECT_EQ(m.*fm.counter, 0);
        failAndExpectRetryAfter(2);

        // A frozen game clock holds the retry back.
        engine.clock().setTimeScale(0);
        const int before = loads(fm.f);
        // The failure just before left the counter at 1, so this is the second in a row and its
        // delay is 4 s.
        net.fireLoadFailed(fm.f, fm.id, AdErrorCode::NetworkError);
        seconds(30);
        EXPECT_EQ(loads(fm.f), before);
        engine.clock().setTimeScale(1);
        // The 30 s under a stopped clock count for nothing; the full 4 s still have to pass once
        // it runs.
        seconds(4);
        EXPECT_EQ(loads(fm.f), before + 1);
        net.fireLoaded(fm.f, fm.id);
    }
}

// A failed display asks for a new ad immediately, unlike a failed load. It isn't counted as a load
// failure either, so the back-off goes on from where it was.
TEST_F(AdsManagerTest, DisplayFailureLoadsAgainAtOnceLeavingTheCounter) {
    AdmobAdsManager& m = startInitialised();
    net.fireLoadFailed(AdFormat::Interstitial, cfg.interstitialAdUnitId, AdErrorCode::NoFill);
    const int before = loads(AdFormat::Interstitial);
    net.fireDisplayFailed(AdFormat::Interstitial, cfg.interstitialAdUnitId, AdErrorCode::FullscreenAdNotReady);
    EXPECT_EQ(loads(AdFormat::Interstitial), before + 1);
    EXPECT_EQ(m.interstitialRetryAttempt, 1);
    EXPECT_TRUE(logged("Interstitial failed to display with error code: FullscreenAdNotReady"));

    net.fireDisplayFailed(AdFormat::Rewarded, cfg.rewardedAdUnitId, AdErrorCode::FullscreenAdAlreadyShowing);
    // One in total: the call list is empty after the initialised start, so the first loads of the
    // set-up are not part of this count.
    EXPECT_EQ(loads(AdFormat::Rewarded), 1);
    EXPECT_TRUE(logged("Rewarded ad failed to display with error code: FullscreenAdAlreadyShowing"));
}

// The same closing event is played with and without the special flag. Clock, reload and app-open
// flag must come out alike; only the restart of the gameplay ads differs.
TEST_F(AdsManagerTest, InterstitialClosedRunsTheClockReloadsAndRestartsTheGameplaySequenceOnlyWhenItAskedForIt) {
    AdmobAdsManager& m = startInitialised();
    for (bool special : {false, true}) {
        SCOPED_TRACE(special);
        // Everything the handler is expected to change is first set to the opposite value, so no
        // result can be left over from the previous round.
        GameManager::gameAds = false;
        AdmobAdsManager::OppenApp_Not_Shown = false;
        engine.clock().setTimeScale(0);
        AdmobAdsManager::SpecialInterstitial = special;
        m.ShowInterstitial();
        const int before = loads(AdFormat::Interstitial);
        net.fireHidden(AdFormat::Interstitial, cfg.interstitialAdUnitId);
        EXPECT_EQ(engine.clock().timeScale(), 1.f);
        EXPECT_EQ(GameManager::gameAds, special);
        // The flag is used up by the closing, so a later ordinary interstitial won't restart the
        // sequence.
        EXPECT_FALSE(AdmobAdsManager::SpecialInterstitial);
        EXPECT_EQ(loads(AdFormat::Interstitial), before + 1);
        // Closing a full-screen ad also brings the app back to the front. This flag makes that one
        // return pass without an app-open ad.
        EXPECT_TRUE(AdmobAdsManager::OppenApp_Not_Shown);
    }
    EXPECT_TRUE(logged("Interstitial dismissed"));
}

// The three returns depend on each other: the first uses up the flag, the second finds no ad and
// requests one, the third shows it.
TEST_F(AdsManagerTest, ReturnAfterAFullScreenAdShowsNoAppOpenAdAndTheNextReturnDoes) {
    startInitialised();
    net.fireHidden(AdFormat::Interstitial, cfg.interstitialAdUnitId);
    net.calls.clear();
    auto roundTrip = [&] {
        engine.setForeground(false);
        engine.setForeground(true);
    };
    roundTrip();
    EXPECT_TRUE(net.calls.empty()) << "the return from the interstitial";
    EXPECT_FALSE(AdmobAdsManager::OppenApp_Not_Shown);

    roundTrip();  // nothing loaded: ask for one
    EXPECT_EQ(net.calls, (std::vector<Call>{{"load", AdFormat::AppOpen, cfg.appOpenAdUnitId}}));
    net.calls.clear();
    // Marked ready by hand, in place of the load report that this format has no handler for.
    net.setReady(AdFormat::AppOpen, cfg.appOpenAdUnitId, true);
    roundTrip();
    EXPECT_EQ(net.calls, (std::vector<Call>{{"show", AdFormat::AppOpen, cfg.appOpenAdUnitId}}));

    // Closing the app-open ad asks for the next one and leaves the flag alone.
    net.calls.clear();
    // An app-open ad doesn't set the flag when it closes, in contrast to the interstitial and
    // rewarded formats.
    net.fireHidden(AdFormat::AppOpen, cfg.appOpenAdUnitId);
    EXPECT_EQ(net.calls, (std::vector<Call>{{"load", AdFormat::AppOpen, cfg.appOpenAdUnitId}}));
    EXPECT_FALSE(AdmobAdsManager::OppenApp_Not_Shown);
}

// Only the hidden event is fired, without a reward report. Kind 2 would have paid 200, so a cash
// total of 0 shows that closing alone pays nothing. The stopped clock also stays stopped, where
// closing an interstitial would start it.
TEST_F(AdsManagerTest, RewardedClosedEarlyGrantsNothingAndLeavesTheClock) {
    startInitialised();
    keys::giveReward.set(engine.state(), 2);
    engine.clock().setTimeScale(0);
    net.fireHidden(AdFormat::Rewarded, cfg.rewardedAdUnitId);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 0);
    EXPECT_EQ(engine.clock().timeScale(), 0.f);
    EXPECT_TRUE(AdmobAdsManager::OppenApp_Not_Shown);
    EXPECT_EQ(loads(AdFormat::Rewarded), 1);
    EXPECT_TRUE(logged("Rewarded ad dismissed"));
}

// This and the next few stand in for the real screens: each is a component carrying one reward
// interface and records the calls that reach it.
struct CoinPanel : Component, CoinPanelRewardTarget {
    int calls = 0;
    void RewardedFunc() override { ++calls; }
};
struct LevelEnd : Component, LevelEndRewardTarget {
    int calls = 0;
    void startWaitforReward() override { ++calls; }
};
struct Garage : Component, GarageRewardTarget {
    // The paint numbers are kept, not just a count, because the argument has to be checked as
    // well.
    std::vector<int> paints;
    void change_color(int paint) override { paints.push_back(paint); }
};
struct LevelSelection : Component, LevelSelectionRewardTarget {
    int calls = 0;
    void set_btn() override { ++calls; }
};
// Pays like the real button, so the coins of kind 3 are the same with or without it.
struct BonusCoins : Component, BonusCoinsRewardTarget {
    std::vector<int> grants;
    void show_coin_text(int val) override {
        grants.push_back(val);
        keys::TotalCash.add(engine().state(), val);
    }
};

// Every row is reported twice, once with the screens present and once without. Cash and level must
// match both times, so a reward can't depend on which screen is loaded.
TEST_F(AdsManagerTest, EachRewardKindGrantsExactlyItsRowOncePerReport) {
    struct Case {
        int kind;
        int cash;
        int level;
        int coinPanel;
        int levelEnd;
        int garage;
        int levelSelection;
        // The default keeps the rows short; only kind 3 sets it.
        int bonus = 0;
    };
    // The columns follow the struct. Kind 2 pays 200 and calls the level end, kind 11 pays 200
    // with no screen involved, and kind 5 raises the level and refreshes the selection. A kind
    // with a row of zeros, such as 6 or -1, must change nothing but the clock.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0},    {2, 200, 0, 0, 1, 0, 0}, {3, 250, 0, 0, 0, 0, 0, 1},
        {4, 0, 0, 0, 0, 1, 0},  {5, 0, 1, 0, 0, 0, 1},    {6, 0, 0, 0, 0, 0, 0},   {7, 0, 0, 0, 0, 0, 0},
        {10, 0, 0, 0, 0, 0, 0}, {11, 200, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0, 0},  {-1, 0, 0, 0, 0, 0, 0},
    };
    startInitialised();
    for (bool screensLoaded : {true, false}) {
        Object* holder = nullptr;
        CoinPanel* coin = nullptr;
        LevelEnd* end = nullptr;
        Garage* garage = nullptr;
        LevelSelection* levels = nullptr;
        BonusCoins* bonus = nullptr;
        // Without screens the pointers stay null, and the counts below then read as 0.
        if (screensLoaded) {
            holder = &engine.world().create("screens");
            coin = &holder->add<CoinPanel>();
            end = &holder->add<LevelEnd>();
            garage = &holder->add<Garage>();
            levels = &holder->add<LevelSelection>();
            bonus = &holder->add<BonusCoins>();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << c.kind << (screensLoaded ? " with" : " without") << " screens");
            SavedState& s = engine.state();
            // The kind is read from the saved state when the report arrives, so it must be stored
            // first. The totals are written afresh for each row: kind 3 has to end at 1000 + 250 =
            // 1250, whatever the rows before it paid.
            s.setInt("giveReward", c.kind);
            s.setInt("TotalCash", 1000);
            s.setInt("HighestLevel", 7);
            s.setInt("paintSelected", 3);
            engine.clock().setTimeScale(0);
            // The stubs collect calls over all rows, so each row is judged by the difference from
            // these starting counts.
            const int coin0 = coin ? coin->calls : 0, end0 = end ? end->calls : 0;
            const std::size_t garage0 = garage ? garage->paints.size() : 0;
            const int levels0 = levels ? levels->calls : 0;
            const std::size_t bonus0 = bonus ? bonus->grants.size() : 0;

            net.fireRewardReceived(cfg.rewardedAdUnitId);

            EXPECT_EQ(engine.clock().timeScale(), 1.f) << "the clock runs whatever the kind";
            // For kind 3 with screens the bonus stub pays the 250 itself. A second payment by the
            // manager would give 1500 and fail here.
            EXPECT_EQ(s.getInt("TotalCash", 0), 1000 + c.cash);
            EXPECT_EQ(s.getInt("HighestLevel", 0), 7 + c.level);
            EXPECT_EQ(s.getInt("giveReward", 0), c.kind) << "the kind stays stored";
            if (screensLoaded) {
                EXPECT_EQ(coin->calls - coin0, c.coinPanel);
                EXPECT_EQ(end->calls - end0, c.levelEnd);
                EXPECT_EQ(garage->paints.size() - garage0, static_cast<std::size_t>(c.garage));
                if (c.garage) {
                    // The garage must be given the saved paint selection, which was set to 3
                    // above.
                    EXPECT_EQ(garage->paints.back(), 3);
                }
                EXPECT_EQ(levels->calls - levels0, c.levelSelection);
                EXPECT_EQ(bonus->grants.size() - bonus0, static_cast<std::size_t>(c.bonus));
                if (c.bonus) {
                    EXPECT_EQ(bonus->grants.back(), 250);
                }
            }
        }
        if (holder) {
            // The stubs have to be gone before the second round, which checks the same rows with
            // no screen to call.
            engine.world().destroy(*holder);
            frames(1);
        }
    }
    EXPECT_TRUE(logged("Rewarded ad received reward"));
    EXPECT_TRUE(logged("Rewarded Given"));
}

TEST_F(AdsManagerTest, BannerAndMediumRectangleShowOnlyOnceLoaded) {
    AdmobAdsManager& m = startInitialised();
    m.ShowSmallBanner();
    m.ShowMediumBannerTwo();
    m.hideMediumBannerTwo();
    // The list was empty after start-up, so this proves that none of the three calls reached the
    // network.
    EXPECT_TRUE(net.calls.empty()) << "before a load, show and hide do nothing";

    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    net.fireLoaded(AdFormat::MRec, cfg.mrecAdUnitIdLeft);
    EXPECT_TRUE(m.IsSmallBannerReady());
    EXPECT_TRUE(m.IsMediumBannerTwoReady());
    EXPECT_TRUE(logged("Banner ad loaded"));
    EXPECT_TRUE(logged("MRec Left ad loaded"));
    m.ShowSmallBanner();
    m.ShowMediumBannerTwo();
    m.hideMediumBannerTwo();
    // Once loaded, each call goes straight through, in order and with the id of its own ad.
    EXPECT_EQ(net.calls, (std::vector<Call>{{"showAdView", {}, cfg.bannerAdUnitId},
                                            {"showAdView", {}, cfg.mrecAdUnitIdLeft},
                                            {"hideAdView", {}, cfg.mrecAdUnitIdLeft}}));

    m.LoadSmallBanner();
    EXPECT_TRUE(m.isBannerShowing) << "a new create leaves the flag until the network reports";
    net.fireLoadFailed(AdFormat::Banner, cfg.bannerAdUnitId, AdErrorCode::NoFill);
    net.fireLoadFailed(AdFormat::MRec, cfg.mrecAdUnitIdLeft, AdErrorCode::NoFill);
    // A failed load also withdraws an ad that was ready before, so both flags drop back to false.
    EXPECT_FALSE(m.isBannerShowing);
    EXPECT_FALSE(m.isMRecShowingLeft);
    EXPECT_TRUE(logged("Banner ad failed to load with error code: NoFill"));
    EXPECT_TRUE(logged("MRec Left ad failed to load with error code: NoFill"));
    // Seventy seconds outlast the longest back-off of 64 s. The single create counted is the one
    // requested by hand above.
    seconds(70);
    EXPECT_EQ(net.count("createAdView", AdFormat::Banner), 1) << "no retry for banners";
}

// The network is replaced by null before the scene loads, then the manager's calls and a trip to
// the background run one by one. The test passes if none of them fails and no ad is ever reported
// as ready.
TEST_F(AdsManagerTest, WithoutANetworkEveryCallIsHarmless) {
    engine.provide<AdNetwork>(nullptr);
    engine.addScene("first", [](Engine& e) {
        // A scene may still hold the manager's object; it must cope with no network.
        e.world().create("AdmobAdsManager").add<AdmobAdsManager>();
    });
    engine.loadSceneNow(0);
    frames(1);
    AdmobAdsManager& m = *AdmobAdsManager::Instance.get();
    EXPECT_FALSE(m.IsInterstitialAdReady());
    EXPECT_FALSE(m.IsRewardedAdReady());
    m.LoadInterstitial();
    m.ShowInterstitial();
    m.ShowRewardedVideoBtnEvent();
    m.LoadSmallBanner();
    m.ShowAppOpenAd();
    engine.setForeground(false);
    engine.setForeground(true);
    frames(1);
    EXPECT_FALSE(m.IsSmallBannerReady());
}

}  // namespace cs::test
