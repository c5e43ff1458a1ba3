#pragma once
// The game's single door to the ad network. Created once in the first scene, it survives every
// scene change. It keeps one ad of each format loaded, retries failed interstitial and rewarded
// loads with a growing delay (game time), grants rewards by the kind stored under "giveReward",
// and shows an app-open ad when the app comes back to the foreground. Every event handler runs
// on the main thread, delivered by the network's tick.
//
// Services it uses (engine.service<...>()): AdNetwork, AttributionService, AnalyticsService,
// DeployConfig. A missing network leaves every ad unavailable; a missing report service skips
// its reports.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ref.h"
#include "services/ad_network.h"

namespace cs {

class AdNetwork;
class Engine;
class AttributionService;
struct DeployConfig;

class AdmobAdsManager : public Component {
public:
    static Ref<AdmobAdsManager> Instance;
    // The interstitial on screen was asked for by the gameplay-ad sequence.
    static bool SpecialInterstitial;
    // Skip the app-open ad at the next return to the foreground.
    static bool OppenApp_Not_Shown;

    // Deployment settings, read at start-up.
    std::string SdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;
    std::string MRecAdUnitIdLeft;
    std::string AppOpenAdUnitId;
    std::string AttributionAppKey;

    // The banner (medium rectangle) has loaded; not that it is visible.
    bool isBannerShowing = false;
    bool isMRecShowingLeft = false;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    // Paid impressions per format since start-up.
    int32_t inters_imppCount = 0;
    int32_t banner_imppCount = 0;
    int32_t mrec_imppCount = 0;
    int32_t rewarded_imppCount = 0;
    int32_t oppenApp_imppCount = 0;

    // Operations screens call.
    bool IsInterstitialAdReady();
    void LoadInterstitial();
    void ShowInterstitial();
    bool IsRewardedAdReady();
    void LoadRewardedVideo();
    void ShowRewardedVideoBtnEvent();
    bool IsSmallBannerReady();
    void LoadSmallBanner();
    void ShowSmallBanner();
    void HideSmallBanner();
    bool IsMediumBannerTwoReady();
    void LoadMediumBannerTwo();
    void ShowMediumBannerTwo();
    void hideMediumBannerTwo();
    void ShowAppOpenAd();
    void LoadAppOppenAd();
    // The network's own debugging screen (main menu).
    void ShowMediationDebugger();

    void onStart() override;
    void onFocus(bool foreground) override;
    void describe(nlohmann::json& out) const override;

    // Format set-up, run when the network reports it is initialised.
    void InitializeMediumBannerTwo();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeSmallBanner();
    void InitializeAppOppen();

    // Handlers.
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const AdError& error);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const AdError& error, const AdInfo& info);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdError& error, const AdInfo& info);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward, const AdInfo& info);
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const AdError& error);
    void OnMRecAdLoadedEventLeft(const std::string& adUnitId, const AdInfo& info);
    void OnMRecAdFailedEventLeft(const std::string& adUnitId, const AdError& error);
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const AdInfo& info);

    // Revenue and click reports.
    void OnInterstitialAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);
    void OnMRecAdClickedEventLeft(const std::string& adUnitId, const AdInfo& info);
    void OnMRecAdRevenuePaidEventLeft(const std::string& adUnitId, const AdInfo& info);
    void OnAppOpenClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnAppOpenRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);
    void TrackAdRevenue(const AdInfo& impressionData);

    // Ad kind codes of the attribution records.
    static int32_t clickCode(AdFormat f);
    static int32_t impressionCode(AdFormat f);

private:
    AdNetwork* network() const;
    void OnSdkInitialized(const AdSdkConfiguration& config);
    void addCoins(int32_t amount);
    void reportClick(AdFormat f, const std::string& adUnitId, const AdInfo& info);
    void reportRevenue(AdFormat f, const std::string& adUnitId, const AdInfo& info);
    // Retry delay after n consecutive failures: 2^min(6, n) seconds.
    static double retryDelay(int32_t n);
    template <class... A>
    auto handler(void (AdmobAdsManager::*m)(A...));

    std::string adPlatformName_;
    std::string mediationPlatformName_;
};

// Places the ad manager, as the first scene of the game does: a persistent object that survives
// every scene load. Does nothing when no ad network is provided or a manager already stands.
void addAdManager(Engine& engine);

}  // namespace cs
