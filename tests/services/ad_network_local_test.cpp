// The local ad network: latency, fill, events only from tick, full-screen ads taking the app to
// the background, the rewarded countdown, ad views and their impressions, overlays and taps.
#include "services/ad_network_local.h"

#include <gtest/gtest.h>

namespace cs::test {

namespace {

// Drives a LocalAdNetwork on simulated time and compares what it reports with an expected list of
// strings. The fixture hooks the network's callbacks to one journal, so ad events and the app's
// moves to background and foreground can be checked in a single order. Requests change what
// overlays() shows at once, but their events wait for the next tick, which is why most steps are
// followed by a tick of 0.01 s before take() reads the journal. Each unit id below is registered
// for one format.
const std::string kInter = "aaaaaaaaaaaaaaaa";
const std::string kReward = "bbbbbbbbbbbbbbbb";
const std::string kBanner = "cccccccccccccccc";
const std::string kMRec = "dddddddddddddddd";
const std::string kOpen = "eeeeeeeeeeeeeeee";

// Journal entries read as the format key, the event and, for failures, the error code name, for
// example "rewarded:loadFailed:NoFill".
class LocalAdNetworkTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;
    std::unique_ptr<LocalAdNetwork> net;

    // Builds the network and its handlers but does not initialise the SDK, so a test can also look
    // at requests made too early. The rewarded length is set to 5 s whatever the caller passes,
    // and the countdown checks rely on that.
    void make(LocalAdNetworkOptions o = {}) {
        o.rewardedSeconds = 5;
        net = std::make_unique<LocalAdNetwork>(std::map<std::string, AdFormat>{{kInter, AdFormat::Interstitial},
                                                                               {kReward, AdFormat::Rewarded},
                                                                               {kBanner, AdFormat::Banner},
                                                                               {kMRec, AdFormat::MRec},
                                                                               {kOpen, AdFormat::AppOpen}},
                                               o);
        // The cast needs the formats to be numbered from 0 to kAdFormatCount - 1 without gaps; a
        // format outside that range would get no journal handlers.
        for (int i = 0; i < kAdFormatCount; ++i) {
            const auto f = static_cast<AdFormat>(i);
            // The handlers capture this key by value because it ends with the loop pass, long
            // before they are called.
            const std::string k(adFormatKey(f));
            AdEvents& e = net->events(f);
            e.loaded = [this, k](const std::string&, const AdInfo&) { journal.push_back(k + ":loaded"); };
            e.loadFailed = [this, k](const std::string&, const AdError& err) {
                journal.push_back(k + ":loadFailed:" + std::string(adErrorCodeName(err.code)));
            };
            e.displayFailed = [this, k](const std::string&, const AdError& err, const AdInfo&) {
                journal.push_back(k + ":displayFailed:" + std::string(adErrorCodeName(err.code)));
            };
            e.hidden = [this, k](const std::string&, const AdInfo&) { journal.push_back(k + ":hidden"); };
            e.clicked = [this, k](const std::string&, const AdInfo&) { journal.push_back(k + ":clicked"); };
            e.revenuePaid = [this, k](const std::string&, const AdInfo& info) {
                journal.push_back(k + ":revenue");
                lastInfo = info;
            };
            e.rewardReceived = [this, k](const std::string&, const AdReward&, const AdInfo&) {
                journal.push_back(k + ":reward");
            };
        }
        // Sharing the journal with the ad events lets a test see, for instance, that "hidden"
        // comes before "foreground".
        net->onFullscreen = [this](bool open) { journal.push_back(open ? "background" : "foreground"); };
        net->onSdkInitialized = [this](const AdSdkConfiguration&) { journal.push_back("initialised"); };
    }
    // The short tick delivers the initialised event, which is then cleared so that tests start
    // with an empty journal. It also leaves the network's clock at 0.01 s, which the record times
    // further down include.
    void started(LocalAdNetworkOptions o = {}) {
        make(o);
        net->initializeSdk();
        net->tick(0.01);
        journal.clear();
    }
    // Small steps let a countdown pass through its intermediate values. The slack of 1e-9 absorbs
    // rounding: ten additions of 0.1 give 0.9999999999999999, which would otherwise allow an
    // eleventh tick for one second.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) net->tick(0.1);
    }
    // Reading also empties the journal, so each comparison covers only the events since the
    // previous take().
    std::vector<std::string> take() { return std::exchange(journal, {}); }
    AdInfo lastInfo;
};

}  // namespace

TEST_F(LocalAdNetworkTest, LoadsCompleteAfterTheLatencyAndOnlyFromTick) {
    make();
    // Asked before initializeSdk(), this load fails with NotInitialized, and even that answer
    // waits for the tick.
    net->loadAd(AdFormat::Interstitial, kInter);
    net->tick(1);
    EXPECT_EQ(take(), std::vector<std::string>{"interstitial:loadFailed:NotInitialized"});

    net->initializeSdk();
    EXPECT_TRUE(journal.empty()) << "nothing is delivered outside tick";
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"initialised"});

    net->loadAd(AdFormat::Interstitial, kInter);
    net->loadAd(AdFormat::Interstitial, kInter);  // joins the load in flight
    // The two ticks bracket the default latency: the ad is not ready after 0.4 s but is after 0.5
    // s in total. The single "loaded" entry shows that both requests were answered once.
    net->tick(0.4);
    EXPECT_FALSE(net->isAdReady(AdFormat::Interstitial, kInter));
    net->tick(0.1);
    EXPECT_TRUE(net->isAdReady(AdFormat::Interstitial, kInter));
    EXPECT_EQ(take(), std::vector<std::string>{"interstitial:loaded"});
    EXPECT_FALSE(net->isAdReady(AdFormat::Rewarded, kInter)) << "readiness is per format and unit";

    // Both ids are refused for different reasons: the first is registered, but for interstitials,
    // and the second is not registered at all. The failures arrive in the order of the requests.
    net->loadAd(AdFormat::Rewarded, kInter);
    net->loadAd(AdFormat::Interstitial, "0123456789abcdef");
    net->tick(0.5);
    EXPECT_EQ(take(), (std::vector<std::string>{"rewarded:loadFailed:InvalidAdUnitId",
                                                "interstitial:loadFailed:InvalidAdUnitId"}));
}

TEST_F(LocalAdNetworkTest, WithoutFillEveryLoadFailsWithItsCode) {
    started({.fill = false});
    net->loadAd(AdFormat::Rewarded, kReward);
    // Creating an ad view starts its load, so the banner reports a failure without a loadAd()
    // call.
    net->createAdView(AdFormat::Banner, kBanner, AdViewPosition::TopRight);
    net->tick(0.5);
    EXPECT_EQ(take(), (std::vector<std::string>{"rewarded:loadFailed:NoFill", "banner:loadFailed:NoFill"}));
    EXPECT_FALSE(net->isAdReady(AdFormat::Rewarded, kReward));
    EXPECT_TRUE(net->overlays().empty());
}

TEST_F(LocalAdNetworkTest, TheRunsFirstAppOpenAdGreetsAndLaterOnesWelcomeBack) {
    started();
    // One network serves all three passes, since started() is called outside the loop. The third
    // pass shows that the greeting does not come back.
    for (const char* title : {"Welcome to Curbside", "Welcome back", "Welcome back"}) {
        net->loadAd(AdFormat::AppOpen, kOpen);
        net->tick(0.5);
        net->showAd(AdFormat::AppOpen, kOpen);
        ASSERT_EQ(net->overlays().size(), 1u);
        EXPECT_EQ(net->overlays()[0].title, title);
        EXPECT_TRUE(net->closeTop());
        net->tick(0.01);
    }
}

TEST_F(LocalAdNetworkTest, FullScreenAdTakesTheAppAwayAndReturnsAfterItsHiddenEvent) {
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::AppOpen}) {
        SCOPED_TRACE(std::string(adFormatKey(f)));
        const std::string id = f == AdFormat::Interstitial ? kInter : kOpen;
        const std::string k(adFormatKey(f));
        // A fresh network for each format keeps the loaded ads and overlays of the previous pass
        // out of this one.
        started();
        net->loadAd(f, id);
        net->tick(0.5);
        take();
        net->showAd(f, id);
        ASSERT_EQ(net->overlays().size(), 1u);
        const AdOverlay o = net->overlays()[0];
        EXPECT_EQ(o.rect.w, 1280);
        EXPECT_TRUE(o.closable);
        EXPECT_FALSE(net->isAdReady(f, id)) << "a shown ad is used up";
        net->tick(0.01);
        // The app goes to the background before the impression is paid.
        EXPECT_EQ(take(), (std::vector<std::string>{"background", k + ":revenue"}));
        EXPECT_DOUBLE_EQ(lastInfo.revenue, LocalAdNetwork::revenueOf(f));
        EXPECT_EQ(lastInfo.format, adFormatName(f));
        EXPECT_EQ(lastInfo.adUnitIdentifier, id);

        // The next ad may load while the first is on screen, but showing it is refused. The first
        // ad stays up and is the one clicked and closed below.
        net->loadAd(f, id);
        net->tick(0.5);
        net->showAd(f, id);  // one at a time
        net->tick(0.01);
        EXPECT_EQ(take(), (std::vector<std::string>{k + ":loaded", k + ":displayFailed:FullscreenAdAlreadyShowing"}));

        EXPECT_TRUE(net->clickTop());
        EXPECT_TRUE(net->closeTop());
        EXPECT_TRUE(net->overlays().empty());
        net->tick(0.01);
        // A click leaves the ad open, so closing it is a separate step. The hidden event is
        // delivered before the app returns to the foreground.
        EXPECT_EQ(take(), (std::vector<std::string>{k + ":clicked", k + ":hidden", "foreground"}));
        EXPECT_FALSE(net->closeTop()) << "nothing left to close";
    }
}

// A player with only a keyboard or a pad reaches every control of a full-screen ad: the ring starts
// on the close control (on the app-open ad's "Continue", which closes it too), the arrows, Tab and
// the shoulders move it to the ad's own button and back, Enter and A press it, the back keys close.
TEST_F(LocalAdNetworkTest, KeysReachEveryControlOfAFullScreenAd) {
    using F = AdOverlay::Focus;
    struct Case {
        AdFormat format;
        std::vector<AdKey> keys;
        F focusAfter;  // None: closed
        std::vector<std::string> journal;
    };
    // The ring has two stops, so Next and Previous both go to the other one. In the longest case
    // it starts on Close, Previous moves it to the ad's button, Press clicks and leaves the ad
    // open, Next returns it to Close and Press closes the ad. An app-open ad starts on its own
    // button, and both of its stops close it. Closing a rewarded ad this early gives hidden and
    // foreground but no reward.
    const Case cases[] = {
        {AdFormat::Interstitial, {}, F::Close, {}},
        {AdFormat::Interstitial, {AdKey::Press}, F::None, {"interstitial:hidden", "foreground"}},
        {AdFormat::Interstitial, {AdKey::Next, AdKey::Press}, F::Action, {"interstitial:clicked"}},
        {AdFormat::Interstitial, {AdKey::Previous, AdKey::Press, AdKey::Next, AdKey::Press}, F::None,
         {"interstitial:clicked", "interstitial:hidden", "foreground"}},
        {AdFormat::Interstitial, {AdKey::Next, AdKey::Back}, F::None, {"interstitial:hidden", "foreground"}},
        {AdFormat::Rewarded, {AdKey::Press}, F::None, {"rewarded:hidden", "foreground"}},  // early: no reward
        {AdFormat::Rewarded, {AdKey::Next, AdKey::Press}, F::Action, {"rewarded:clicked"}},
        {AdFormat::AppOpen, {}, F::Action, {}},
        {AdFormat::AppOpen, {AdKey::Press}, F::None, {"appOpen:hidden", "foreground"}},  // "Continue"
        {AdFormat::AppOpen, {AdKey::Next, AdKey::Press}, F::None, {"appOpen:hidden", "foreground"}},
    };
    for (const Case& c : cases) {
        const std::string id = c.format == AdFormat::Interstitial ? kInter : c.format == AdFormat::Rewarded ? kReward : kOpen;
        SCOPED_TRACE(std::string(adFormatKey(c.format)) + " after " + std::to_string(c.keys.size()) + " keys");
        started();
        net->loadAd(c.format, id);
        net->tick(0.5);
        net->showAd(c.format, id);
        net->tick(0.01);
        take();
        for (AdKey k : c.keys) {
            EXPECT_TRUE(net->key(k)) << "the ad holds the keys";
            // A tick after each key delivers its event before the next key is sent.
            net->tick(0.01);
        }
        EXPECT_EQ(take(), c.journal);
        const auto o = net->overlays();
        if (c.focusAfter == F::None) {
            EXPECT_TRUE(o.empty());
            // The return value tells the caller whether an ad took the key; false leaves it to the
            // game.
            EXPECT_FALSE(net->key(AdKey::Press)) << "with nothing on screen the game has the keys";
            EXPECT_FALSE(net->key(AdKey::Back));
            continue;
        }
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0].focus, c.focusAfter);
        EXPECT_EQ(o[0].action, c.format == AdFormat::AppOpen ? "Continue" : "Install now");
    }
}

// The same buttons by pointer: the app-open ad's "Continue" closes it, the others' click through,
// and the debugger's only control is its close, which Enter presses as well.
TEST_F(LocalAdNetworkTest, TheAdsOwnButtonDoesWhatItSays) {
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::AppOpen}) {
        const std::string id = f == AdFormat::Interstitial ? kInter : kOpen;
        const std::string k(adFormatKey(f));
        started();
        net->loadAd(f, id);
        net->tick(0.5);
        net->showAd(f, id);
        net->tick(0.01);
        take();
        const CanvasRect a = net->overlays().at(0).actionRect;
        // The middle of the button is used so that the check does not depend on how its edges are
        // treated.
        EXPECT_TRUE(net->tap(a.x + a.w / 2, a.y + a.h / 2));
        net->tick(0.01);
        // Only "Continue" ends the ad and brings the app back; the other button gives a click and
        // nothing else.
        const std::vector<std::string> want = f == AdFormat::AppOpen ? std::vector<std::string>{k + ":hidden", "foreground"}
                                                                     : std::vector<std::string>{k + ":clicked"};
        EXPECT_EQ(take(), want);
    }
    started();
    net->showMediationDebugger();
    EXPECT_EQ(net->overlays().at(0).focus, AdOverlay::Focus::Close);
    // The key counts as taken even though the ring has nowhere else to go, so it does not reach
    // the game behind the debugger.
    EXPECT_TRUE(net->key(AdKey::Next));
    EXPECT_EQ(net->overlays().size(), 1u) << "a move keeps the ring on the close control";
    EXPECT_TRUE(net->key(AdKey::Press));
    EXPECT_TRUE(net->overlays().empty());
}

TEST(AdKeys, TheKeyTableSaysWhatEachKeyAsksOfAnAd) {
    // An empty result means the key asks nothing of an ad. Down, Right and the right shoulder all
    // step forward, and their opposites step back, because the ring is a single sequence rather
    // than a grid.
    const std::pair<const char*, std::optional<AdKey>> cases[] = {
        {"Return", AdKey::Press},          {"KeypadEnter", AdKey::Press},     {"PadA", AdKey::Press},
        {"Escape", AdKey::Back},           {"PadB", AdKey::Back},             {"PadStart", AdKey::Back},
        {"Tab", AdKey::Next},              {"Down", AdKey::Next},             {"Right", AdKey::Next},
        {"PadDPadDown", AdKey::Next},      {"PadRightShoulder", AdKey::Next}, {"Up", AdKey::Previous},
        {"Left", AdKey::Previous},         {"a", AdKey::Previous},            {"PadDPadUp", AdKey::Previous},
        {"PadLeftShoulder", AdKey::Previous}, {"h", std::nullopt},           {"Space", std::nullopt},
        {"PadY", std::nullopt},            {"F11", std::nullopt},
    };
    for (const auto& [key, want] : cases) EXPECT_EQ(adKeyOf(key), want) << key;
    // The named focus moves agree with the arrow keys, and another action name such as "Horn"
    // gives nothing.
    EXPECT_EQ(adKeyOfFocus("FocusUp"), AdKey::Previous);
    EXPECT_EQ(adKeyOfFocus("FocusRight"), AdKey::Next);
    EXPECT_EQ(adKeyOfFocus("Horn"), std::nullopt);
}

TEST_F(LocalAdNetworkTest, ShowWithoutALoadedAdFailsToDisplay) {
    started();
    net->showAd(AdFormat::Interstitial, kInter);
    net->tick(0.01);
    // The failure is the only entry, so the app was not sent to the background for an ad that
    // never appeared.
    EXPECT_EQ(take(), std::vector<std::string>{"interstitial:displayFailed:FullscreenAdNotReady"});
    EXPECT_TRUE(net->overlays().empty());
}

TEST_F(LocalAdNetworkTest, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    started();
    // Leaves a video playing with its countdown just begun, and throws away the loaded, background
    // and revenue entries so that later checks see only the outcome.
    auto showVideo = [&] {
        net->loadAd(AdFormat::Rewarded, kReward);
        net->tick(0.5);
        net->showAd(AdFormat::Rewarded, kReward);
        net->tick(0.01);
        take();
    };
    showVideo();
    run(3);
    ASSERT_EQ(net->overlays().size(), 1u);
    // Thirty ticks of 0.1 s take 3 s from the 5 s video. The tolerance of 0.02 leaves room for the
    // 0.01 s tick made while showing it.
    EXPECT_NEAR(net->overlays()[0].secondsLeft, 2.0, 0.02);
    EXPECT_EQ(net->overlays()[0].body, "Reward in 2 s");
    net->closeTop();  // early
    net->tick(0.01);
    EXPECT_EQ(take(), (std::vector<std::string>{"rewarded:hidden", "foreground"}));

    showVideo();
    run(5);  // the countdown ends: rewarded, still on screen until closed
    EXPECT_EQ(take(), std::vector<std::string>{"rewarded:reward"});
    EXPECT_EQ(net->overlays()[0].body, "Reward earned");
    // Time passed after the countdown must not earn a second reward, so the close gives only
    // hidden and foreground.
    run(3);
    net->closeTop();
    net->tick(0.01);
    EXPECT_EQ(take(), (std::vector<std::string>{"rewarded:hidden", "foreground"})) << "one reward per video";

    showVideo();
    // Skips the rest of the countdown and closes the ad in one call; the reward still comes before
    // hidden. It returns false once no video is on screen.
    EXPECT_TRUE(net->watchToEnd());
    net->tick(0.01);
    EXPECT_EQ(take(), (std::vector<std::string>{"rewarded:reward", "rewarded:hidden", "foreground"}));
    EXPECT_FALSE(net->watchToEnd());
}

TEST_F(LocalAdNetworkTest, AdViewsShowWhereAskedAndPayOncePerLoadedAd) {
    started();
    net->createAdView(AdFormat::Banner, kBanner, AdViewPosition::TopRight);
    net->createAdView(AdFormat::MRec, kMRec, AdViewPosition::BottomRight);
    net->showAdView(kBanner);  // shown before it has loaded: appears and pays once loaded
    net->tick(0.5);
    EXPECT_EQ(take(), (std::vector<std::string>{"banner:loaded", "mrec:loaded"}));
    // The view's load and its payment fall in separate ticks: "loaded" comes first and the revenue
    // follows on the next one. The MRec has loaded too but pays nothing yet, because it has not
    // been shown.
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"banner:revenue"});
    net->showAdView(kMRec);
    // Showing a view that is already visible does not pay again for the same ad.
    net->showAdView(kMRec);
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"mrec:revenue"});

    // The positions are checked by their edges on a 1280 by 720 canvas: both views touch the right
    // side, the banner at the top and the MRec at the bottom.
    auto overlays = net->overlays();
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0].kind, AdOverlay::Kind::Banner);
    EXPECT_EQ(overlays[0].rect.x + overlays[0].rect.w, 1280);
    EXPECT_EQ(overlays[0].rect.y, 0);
    EXPECT_EQ(overlays[1].kind, AdOverlay::Kind::MRec);
    EXPECT_EQ(overlays[1].rect.x + overlays[1].rect.w, 1280);
    EXPECT_EQ(overlays[1].rect.y + overlays[1].rect.h, 720);

    // Taps: on the banner it is a click; elsewhere the game gets it.
    EXPECT_TRUE(net->tap(1100, 20));
    // A tap outside both views returns false and leaves no entry, so only the banner's click is in
    // the journal.
    EXPECT_FALSE(net->tap(100, 300));
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"banner:clicked"});

    net->hideAdView(kMRec);
    EXPECT_EQ(net->overlays().size(), 1u);
    // Creating the view again under the same id loads a new ad and keeps it visible, so it pays
    // once more without another showAdView().
    net->createAdView(AdFormat::Banner, kBanner, AdViewPosition::TopRight);  // a new ad while shown
    net->tick(0.5);
    net->tick(0.01);
    EXPECT_EQ(take(), (std::vector<std::string>{"banner:loaded", "banner:revenue"}));
}

TEST_F(LocalAdNetworkTest, HandlersRequestsWaitForTheNextTick) {
    // A handler that asks again at once must not be answered within the same tick.
    started({.loadLatency = 0, .fill = false});
    // Replaces the journal handler from make() with one that asks again from inside the callback.
    // With zero latency the new request is due at once, so answering it in the same tick would add
    // further entries or never end.
    net->events(AdFormat::Interstitial).loadFailed = [this](const std::string&, const AdError&) {
        journal.push_back("failed");
        net->loadAd(AdFormat::Interstitial, kInter);
    };
    net->loadAd(AdFormat::Interstitial, kInter);
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"failed"});
    net->tick(0.01);
    EXPECT_EQ(take(), std::vector<std::string>{"failed"});
}

TEST_F(LocalAdNetworkTest, MediationDebuggerListsTheUnitsAndCloses) {
    started();
    net->showMediationDebugger();
    auto o = net->overlays();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].kind, AdOverlay::Kind::MediationDebugger);
    EXPECT_NE(o[0].body.find("interstitial " + kInter + ": not loaded"), std::string::npos);
    // One unit in from the corner lies inside the close control.
    EXPECT_TRUE(net->tap(o[0].closeRect.x + 1, o[0].closeRect.y + 1));
    EXPECT_TRUE(net->overlays().empty());
}

TEST_F(LocalAdNetworkTest, RecordsKeepTheRequestsAndResultsWithTheirRealTime) {
    started();
    // Moves the clock from the 0.01 s left by started() to 1.01 s, the time expected on the load
    // record. Another 0.5 s gives 1.51 s for the loaded record.
    net->tick(1.0);
    net->loadAd(AdFormat::Interstitial, kInter);
    net->tick(0.5);
    net->showAd(AdFormat::Interstitial, kInter);
    net->tick(0.01);
    std::vector<std::pair<std::string, double>> seen;
    for (const auto& r : net->records()) seen.push_back({r.event, r.realTime});
    // Four records are expected: the load and show requests and their two results. The SDK's
    // initialisation and the move to the background leave none.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, "load");
    EXPECT_NEAR(seen[0].second, 1.01, 1e-9);
    EXPECT_EQ(seen[1].first, "loaded");
    EXPECT_NEAR(seen[1].second, 1.51, 1e-9);
    EXPECT_EQ(seen[2].first, "show");
    EXPECT_EQ(seen[3].first, "impression");
    // The revenue is kept on the impression, which is the newest record and so the last in the
    // list.
    EXPECT_DOUBLE_EQ(net->records().back().revenue, LocalAdNetwork::revenueOf(AdFormat::Interstitial));
}

}  // namespace cs::test
