/*
 * Runs five ad formats through one AdNetwork service and turns watched videos into rewards.
 * onStart copies the deployment settings and starts the SDK; its ready event reaches
 * OnSdkInitialized, which connects each format's handlers and asks for a first ad. After that, a
 * closed full-screen ad loads its successor. The kind of reward does not travel with the ad events
 * but in the saved giveReward value, which has to be stored before the video is shown. Two static
 * flags carry decisions from one event to a later one.
 */
#include "game/ads/admob_ads_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/ads/reward_targets.h"
#include "game/core/gameplay_ads.h"
#include "game/core/saved_keys.h"
#include "services/attribution.h"
#include "services/deploy_config.h"

namespace cs {

Ref<AdmobAdsManager> AdmobAdsManager::Instance;
bool AdmobAdsManager::SpecialInterstitial = false;
bool AdmobAdsManager::OppenApp_Not_Shown = false;

namespace {

// The first component of a live object (not being destroyed) that implements I, or null.
template <class I>
I* findRewardTarget(Engine& engine) {
    // The visitor cannot end the walk, so once found is set the remaining visits return at once
    // and the first match in world order wins. Objects awaiting destruction are passed over, as
    // their screen is on its way out.
    I* found = nullptr;
    engine.world().forEachObject([&](Object& o) {
        if (found || o.destroyPending()) return;
        for (const auto& c : o.components())
            if (auto* t = dynamic_cast<I*>(c.get())) {
                found = t;
                return;
            }
    });
    return found;
}

}  // namespace

// Network events hold only a safe reference to the manager.
template <class... A>
auto AdmobAdsManager::handler(void (AdmobAdsManager::*m)(A...)) {
    // The reference is resolved at each call, so an event that arrives after the manager is gone
    // does nothing. The return type is deduced from this body, so the template has to stay above
    // its first use in onStart.
    return [self = Ref<AdmobAdsManager>(this), m](A... args) {
        if (AdmobAdsManager* s = self.get()) (s->*m)(args...);
    };
}

AdNetwork* AdmobAdsManager::network() const { return engine().service<AdNetwork>(); }

// The clamp keeps the shift between 0 and 6, so a long run of failures neither overflows nor waits
// beyond 64 s. Callers count the failure first: the first one waits 2 s, the third 8 s, the sixth
// and later ones 64 s.
double AdmobAdsManager::retryDelay(int32_t n) { return static_cast<double>(1 << std::clamp(n, 0, 6)); }

void AdmobAdsManager::onStart() {
    inters_imppCount = banner_imppCount = mrec_imppCount = rewarded_imppCount = oppenApp_imppCount = 0;
    // Both flags are static and outlive a manager object; a value left by an earlier one would
    // otherwise steer this one's first dismissal or return to the foreground.
    SpecialInterstitial = false;
    OppenApp_Not_Shown = false;

    Instance = this;
    engine().world().markPersistent(object());

    // Read before the SDK starts, because the key is handed over right away and the unit ids are
    // needed once the network reports ready.
    if (const DeployConfig* cfg = engine().service<DeployConfig>()) {
        SdkKey = cfg->sdkKey;
        InterstitialAdUnitId = cfg->interstitialAdUnitId;
        RewardedAdUnitId = cfg->rewardedAdUnitId;
        BannerAdUnitId = cfg->bannerAdUnitId;
        MRecAdUnitIdLeft = cfg->mrecAdUnitIdLeft;
        AppOpenAdUnitId = cfg->appOpenAdUnitId;
        AttributionAppKey = cfg->attributionAppKey;
        adPlatformName_ = cfg->adPlatformName;
        mediationPlatformName_ = cfg->mediationPlatformName;
    } else {
        log().error("ad manager: no deployment settings, ads stay unavailable");
    }

    AdNetwork* ads = network();
    if (ads) {
        // Connected before initializeSdk so that the ready report cannot come before its handler,
        // however soon the network sends it.
        ads->onSdkInitialized = handler(&AdmobAdsManager::OnSdkInitialized);
        ads->setSdkKey(SdkKey);
        ads->initializeSdk();
    } else {
        log().warn("ad manager: no ad network");
    }

    AttributionService* attribution = engine().service<AttributionService>();
    if (attribution) attribution->preInit(AttributionAppKey);

    const ConsentGeography geography = ads ? ads->sdkConfiguration().consentGeography : ConsentGeography::Unknown;
    log().info("Consent geography: {}", consentGeographyName(geography));
    if (geography == ConsentGeography::Gdpr) {
        if (attribution) {
            attribution->init(AttributionAppKey, {.debugMode = true, .logging = true, .consentRegion = true});
            attribution->setUserInConsentRegion();
        }
        log().info("This is an EU User ---- Show Consent Form");
    } else {
        if (attribution)
            attribution->init(AttributionAppKey, {.debugMode = false, .logging = true, .consentRegion = false});
        log().info("This is not an EU User  ---- Hide Consent Form");
    }
}

// Each set-up connects its handlers before it loads, so the outcome of the first load finds them
// in place. The order here only decides which format is requested first.
void AdmobAdsManager::OnSdkInitialized(const AdSdkConfiguration&) {
    log().info("Ad network initialised");
    InitializeMediumBannerTwo();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeSmallBanner();
    InitializeAppOppen();
}

void AdmobAdsManager::InitializeMediumBannerTwo() {
    AdNetwork* ads = network();
    if (!ads) return;
    AdEvents& e = ads->events(AdFormat::MRec);
    e.loaded = handler(&AdmobAdsManager::OnMRecAdLoadedEventLeft);
    e.loadFailed = handler(&AdmobAdsManager::OnMRecAdFailedEventLeft);
    e.clicked = handler(&AdmobAdsManager::OnMRecAdClickedEventLeft);
    e.revenuePaid = handler(&AdmobAdsManager::OnMRecAdRevenuePaidEventLeft);
    LoadMediumBannerTwo();
}

void AdmobAdsManager::InitializeInterstitialAds() {
    AdNetwork* ads = network();
    if (!ads) return;
    AdEvents& e = ads->events(AdFormat::Interstitial);
    e.loaded = handler(&AdmobAdsManager::OnInterstitialLoadedEvent);
    e.loadFailed = handler(&AdmobAdsManager::OnInterstitialFailedEvent);
    e.displayFailed = handler(&AdmobAdsManager::InterstitialFailedToDisplayEvent);
    e.hidden = handler(&AdmobAdsManager::OnInterstitialDismissedEvent);
    e.revenuePaid = handler(&AdmobAdsManager::OnInterstitialRevenuePaidEvent);
    e.clicked = handler(&AdmobAdsManager::OnInterstitialAdClickedEvent);
    LoadInterstitial();
}

void AdmobAdsManager::InitializeRewardedAds() {
    AdNetwork* ads = network();
    if (!ads) return;
    AdEvents& e = ads->events(AdFormat::Rewarded);
    e.loaded = handler(&AdmobAdsManager::OnRewardedAdLoadedEvent);
    e.loadFailed = handler(&AdmobAdsManager::OnRewardedAdFailedEvent);
    e.displayFailed = handler(&AdmobAdsManager::OnRewardedAdFailedToDisplayEvent);
    e.clicked = handler(&AdmobAdsManager::OnRewardedAdClickedEvent);
    e.hidden = handler(&AdmobAdsManager::OnRewardedAdDismissedEvent);
    e.rewardReceived = handler(&AdmobAdsManager::OnRewardedAdReceivedRewardEvent);
    e.revenuePaid = handler(&AdmobAdsManager::OnRewardedAdRevenuePaidEvent);
    LoadRewardedVideo();
}

void AdmobAdsManager::InitializeSmallBanner() {
    AdNetwork* ads = network();
    if (!ads) return;
    AdEvents& e = ads->events(AdFormat::Banner);
    e.loaded = handler(&AdmobAdsManager::OnBannerAdLoadedEvent);
    e.loadFailed = handler(&AdmobAdsManager::OnBannerAdFailedEvent);
    e.clicked = handler(&AdmobAdsManager::OnBannerAdClickedEvent);
    e.revenuePaid = handler(&AdmobAdsManager::OnBannerAdRevenuePaidEvent);
    LoadSmallBanner();
}

void AdmobAdsManager::InitializeAppOppen() {
    AdNetwork* ads = network();
    if (!ads) return;
    AdEvents& e = ads->events(AdFormat::AppOpen);
    // No load handlers are connected: ShowAppOpenAd asks the network whether an ad is ready and
    // loads again when none is, which also makes up for a failed load.
    e.hidden = handler(&AdmobAdsManager::OnAppOpenDismissedEvent);
    e.clicked = handler(&AdmobAdsManager::OnAppOpenClickedEvent);
    e.revenuePaid = handler(&AdmobAdsManager::OnAppOpenRevenuePaidEvent);
    LoadAppOppenAd();
}

// ---- Interstitial ----

bool AdmobAdsManager::IsInterstitialAdReady() {
    AdNetwork* ads = network();
    return ads && ads->isAdReady(AdFormat::Interstitial, InterstitialAdUnitId);
}

void AdmobAdsManager::LoadInterstitial() {
    if (AdNetwork* ads = network()) ads->loadAd(AdFormat::Interstitial, InterstitialAdUnitId);
}

void AdmobAdsManager::ShowInterstitial() {
    if (AdNetwork* ads = network()) ads->showAd(AdFormat::Interstitial, InterstitialAdUnitId);
}

void AdmobAdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    log().info("Interstitial loaded");
    interstitialRetryAttempt = 0;
}

void AdmobAdsManager::OnInterstitialFailedEvent(const std::string&, const AdError& error) {
    // Counted before the delay is computed, so a first failure gives 2 s and a second in a row 4
    // s. A successful load sets the count back to 0.
    ++interstitialRetryAttempt;
    const double delay = retryDelay(interstitialRetryAttempt);
    log().info("Interstitial failed to load with error code: {}", adErrorCodeName(error.code));
    invoke(&AdmobAdsManager::LoadInterstitial, delay);
}

void AdmobAdsManager::InterstitialFailedToDisplayEvent(const std::string&, const AdError& error, const AdInfo&) {
    log().info("Interstitial failed to display with error code: {}", adErrorCodeName(error.code));
    LoadInterstitial();
}

void AdmobAdsManager::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
    log().info("Interstitial dismissed");
    // A clock that was stopped or slowed for the ad runs normally again; retry delays count in
    // game time and would stand still otherwise.
    engine().clock().setTimeScale(1);
    // Used once and cleared, so an ordinary interstitial that follows does not set
    // GameplayAds::requested as well.
    if (SpecialInterstitial) {
        SpecialInterstitial = false;
        GameplayAds::requested = true;
    }
    LoadInterstitial();
    // Closing a full-screen ad can count as a return to the foreground; the flag keeps an app-open
    // ad from following it directly.
    OppenApp_Not_Shown = true;
}

// ---- Rewarded video ----

bool AdmobAdsManager::IsRewardedAdReady() {
    AdNetwork* ads = network();
    return ads && ads->isAdReady(AdFormat::Rewarded, RewardedAdUnitId);
}

void AdmobAdsManager::LoadRewardedVideo() {
    if (AdNetwork* ads = network()) ads->loadAd(AdFormat::Rewarded, RewardedAdUnitId);
}

// The caller stores the reward kind in giveReward first, because OnRewardedAdReceivedRewardEvent
// reads it from there.
void AdmobAdsManager::ShowRewardedVideoBtnEvent() {
    if (AdNetwork* ads = network()) ads->showAd(AdFormat::Rewarded, RewardedAdUnitId);
}

void AdmobAdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    log().info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void AdmobAdsManager::OnRewardedAdFailedEvent(const std::string&, const AdError& error) {
    ++rewardedRetryAttempt;
    const double delay = retryDelay(rewardedRetryAttempt);
    log().info("Rewarded ad failed to load with error code: {}", adErrorCodeName(error.code));
    invoke(&AdmobAdsManager::LoadRewardedVideo, delay);
}

void AdmobAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdError& error, const AdInfo&) {
    log().info("Rewarded ad failed to display with error code: {}", adErrorCodeName(error.code));
    LoadRewardedVideo();
}

void AdmobAdsManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
    log().info("Rewarded ad dismissed");
    OppenApp_Not_Shown = true;
    LoadRewardedVideo();
}

// Changes the saved balance only; a screen that shows coins has to refresh its own labels.
void AdmobAdsManager::addCoins(int32_t amount) { keys::TotalCash.add(engine().state(), amount); }

// Picks the grant by the saved kind and ignores the reward passed in. Targets are looked up only
// now, since the asking screen may be gone when the video ends. The group below lasts until this
// function returns, so it also spans what the targets write.
void AdmobAdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    log().info("Rewarded ad received reward");
    engine().clock().setTimeScale(1);
    SavedState& s = engine().state();
    // A reward's coins and whatever else it gives land together.
    SavedState::Group rewarded(s);
    switch (keys::giveReward.get(s)) {
        case 1:
            // The panel pays the coins itself in RewardedFunc; adding them here as well would pay
            // twice.
            if (auto* panel = findRewardTarget<CoinPanelRewardTarget>(engine())) panel->RewardedFunc();
            break;
        // Paid before the lookup, so the 200 coins arrive even when no level-end screen is live.
        case 2:
            addCoins(200);
            if (auto* end = findRewardTarget<LevelEndRewardTarget>(engine())) end->startWaitforReward();
            break;
        // Exactly one branch pays the 250 coins: RewardedVideo adds them in show_coin_text, and
        // addCoins takes over when there is no target.
        case 3:
            // The bonus-coins button; its coins are paid even when the menu is gone meanwhile.
            if (auto* bonus = findRewardTarget<BonusCoinsRewardTarget>(engine()))
                bonus->show_coin_text(BonusCoinsRewardTarget::kCoins);
            else
                addCoins(BonusCoinsRewardTarget::kCoins);
            break;
        // The paint comes from saved state, so the choice has to be stored before the video
        // starts.
        case 4:
            if (auto* garage = findRewardTarget<GarageRewardTarget>(engine()))
                garage->change_color(keys::paintSelected.get(s));
            break;
        // Raised first so that buttons rebuilt from the saved value take in the new level; it
        // rises even with no level selection live.
        case 5:
            keys::HighestLevel.add(s, 1);
            if (auto* levels = findRewardTarget<LevelSelectionRewardTarget>(engine())) levels->set_btn();
            break;
        case 6:
            log().info("Rewarded Given");
            break;
        case 11:
            addCoins(200);
            break;
        default:
            break;
    }
}

// ---- Banner and medium rectangle ----

bool AdmobAdsManager::IsSmallBannerReady() { return isBannerShowing; }

void AdmobAdsManager::LoadSmallBanner() {
    AdNetwork* ads = network();
    if (!ads) return;
    ads->createAdView(AdFormat::Banner, BannerAdUnitId, AdViewPosition::TopRight);
    ads->setAdViewExtraParameter(BannerAdUnitId, "adaptive_banner", "true");
    ads->setAdViewBackgroundColor(BannerAdUnitId, Color{0, 0, 0, 1});
}

void AdmobAdsManager::ShowSmallBanner() {
    AdNetwork* ads = network();
    // A request made before the banner has loaded is dropped, not remembered; offerBanner makes up
    // for that with a delayed second call.
    if (ads && isBannerShowing) ads->showAdView(BannerAdUnitId);
}

void AdmobAdsManager::HideSmallBanner() {
    // Unlike showing, hiding does not look at the loaded flag, so it still works after a later
    // failed load has cleared that flag.
    if (AdNetwork* ads = network()) ads->hideAdView(BannerAdUnitId);
}

void AdmobAdsManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    log().info("Banner ad loaded");
    isBannerShowing = true;
}

void AdmobAdsManager::OnBannerAdFailedEvent(const std::string&, const AdError& error) {
    log().info("Banner ad failed to load with error code: {}", adErrorCodeName(error.code));
    isBannerShowing = false;
}

bool AdmobAdsManager::IsMediumBannerTwoReady() { return isMRecShowingLeft; }

void AdmobAdsManager::LoadMediumBannerTwo() {
    // Placed at the bottom right, whatever the Left in the names suggests; the small banner takes
    // the top right.
    if (AdNetwork* ads = network()) ads->createAdView(AdFormat::MRec, MRecAdUnitIdLeft, AdViewPosition::BottomRight);
}

void AdmobAdsManager::ShowMediumBannerTwo() {
    AdNetwork* ads = network();
    if (ads && isMRecShowingLeft) ads->showAdView(MRecAdUnitIdLeft);
}

void AdmobAdsManager::hideMediumBannerTwo() {
    AdNetwork* ads = network();
    if (ads && isMRecShowingLeft) ads->hideAdView(MRecAdUnitIdLeft);
}

void AdmobAdsManager::OnMRecAdLoadedEventLeft(const std::string&, const AdInfo&) {
    log().info("MRec Left ad loaded");
    isMRecShowingLeft = true;
}

void AdmobAdsManager::OnMRecAdFailedEventLeft(const std::string&, const AdError& error) {
    log().info("MRec Left ad failed to load with error code: {}", adErrorCodeName(error.code));
    isMRecShowingLeft = false;
}

// ---- App-open ----

void AdmobAdsManager::ShowAppOpenAd() {
    AdNetwork* ads = network();
    if (!ads) return;
    if (ads->isAdReady(AdFormat::AppOpen, AppOpenAdUnitId))
        ads->showAd(AdFormat::AppOpen, AppOpenAdUnitId);
    else
        LoadAppOppenAd();
}

void AdmobAdsManager::LoadAppOppenAd() {
    if (AdNetwork* ads = network()) ads->loadAd(AdFormat::AppOpen, AppOpenAdUnitId);
}

void AdmobAdsManager::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) { LoadAppOppenAd(); }

void AdmobAdsManager::onFocus(bool foreground) {
    if (!foreground) return;
    // One return uses the flag up. After an interstitial closes, the next return clears it and
    // shows nothing; the one after that calls ShowAppOpenAd.
    if (OppenApp_Not_Shown) {
        OppenApp_Not_Shown = false;
        return;
    }
    ShowAppOpenAd();
}

void AdmobAdsManager::ShowMediationDebugger() {
    if (AdNetwork* ads = network()) ads->showMediationDebugger();
}

void addAdManager(Engine& engine) {
    // The name searched for has to match the one given to create below, or a repeated call would
    // add a second manager.
    if (!engine.service<AdNetwork>() || engine.world().findAny("AdmobAdsManager")) return;
    Object& o = engine.world().create("AdmobAdsManager");
    o.add<AdmobAdsManager>();
    // Persistent from the start: a scene loaded before its first frame must not take it away.
    engine.world().markPersistent(o);
}

// A snapshot of the current state; the static flags sit beside this object's own fields, and
// impressions are nested by format under imppCounts.
void AdmobAdsManager::describe(nlohmann::json& out) const {
    out["isBannerShowing"] = isBannerShowing;
    out["isMRecShowingLeft"] = isMRecShowingLeft;
    out["interstitialRetryAttempt"] = interstitialRetryAttempt;
    out["rewardedRetryAttempt"] = rewardedRetryAttempt;
    out["SpecialInterstitial"] = SpecialInterstitial;
    out["OppenApp_Not_Shown"] = OppenApp_Not_Shown;
    out["imppCounts"] = {{"interstitial", inters_imppCount},
                         {"rewarded", rewarded_imppCount},
                         {"banner", banner_imppCount},
                         {"mrec", mrec_imppCount},
                         {"appOpen", oppenApp_imppCount}};
}

}  // namespace cs
