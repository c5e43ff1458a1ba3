#pragma once
// The game's single door to the ad network. Created once in the first scene, it survives every
// scene change. It keeps one ad of each format loaded, retries failed interstitial and rewarded
// loads with a growing delay, grants rewards by the kind stored under "giveReward", and shows
// an app-open ad when the app comes back to the foreground.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

class AdmobAdsManager : public Component {
public:
    static Ref<AdmobAdsManager> Instance;
    // The interstitial on screen was asked for by the gameplay-ad sequence.
    static bool SpecialInterstitial;
    // Skip the app-open ad at the next return to the foreground.
    static bool OppenApp_Not_Shown;

    bool isBannerShowing = false;
    bool isMRecShowingLeft = false;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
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
};

}  // namespace cs
