#include "game/ads/admob_ads_manager.h"

namespace cs {

Ref<AdmobAdsManager> AdmobAdsManager::Instance;
bool AdmobAdsManager::SpecialInterstitial = false;
bool AdmobAdsManager::OppenApp_Not_Shown = false;

bool AdmobAdsManager::IsInterstitialAdReady() { return false; }
void AdmobAdsManager::LoadInterstitial() {}
void AdmobAdsManager::ShowInterstitial() {}
bool AdmobAdsManager::IsRewardedAdReady() { return false; }
void AdmobAdsManager::LoadRewardedVideo() {}
void AdmobAdsManager::ShowRewardedVideoBtnEvent() {}
bool AdmobAdsManager::IsSmallBannerReady() { return isBannerShowing; }
void AdmobAdsManager::LoadSmallBanner() {}
void AdmobAdsManager::ShowSmallBanner() {}
void AdmobAdsManager::HideSmallBanner() {}
bool AdmobAdsManager::IsMediumBannerTwoReady() { return isMRecShowingLeft; }
void AdmobAdsManager::LoadMediumBannerTwo() {}
void AdmobAdsManager::ShowMediumBannerTwo() {}
void AdmobAdsManager::hideMediumBannerTwo() {}
void AdmobAdsManager::ShowAppOpenAd() {}

}  // namespace cs
