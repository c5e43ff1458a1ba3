/*
 * Sells coins for a rewarded video and keeps the menu's coin labels in step with the saved
 * balance. callRewardedVideo only stores the reward kind and starts the video; the coins come
 * later, when the ad manager calls RewardedFunc.
 */
#include "game/ads/new_in_app.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/screen_calls.h"
#include "services/deploy_config.h"

namespace cs {

Ref<NewInApp> NewInApp::instance;

void NewInApp::onStart() {
    instance = this;
    setActive(rewardedUnavailable, false);
    // The coin labels show the balance from the first frame, not only after a grant.
    updateCoins();
}

void NewInApp::callRewardedVideo() {
    // Stored before the video is shown, because the ad manager reads the kind when the reward
    // arrives; kind 1 leads back to RewardedFunc.
    keys::giveReward.set(engine().state(), 1);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) {
        if (ads->IsRewardedAdReady())
            ads->ShowRewardedVideoBtnEvent();
        else
            popup("Oops! Reward is not available check your internet connection or try again latter");
    }
    logEventOnline(engine(), "main_menu_watch_video");
}

void NewInApp::RewardedFunc() {
    menus::addCash(engine().state(), kVideoCoins);
    updateCoins();
    popup("Congratulations! You Got 200 Coins");
    updateCoins();
}

void NewInApp::popup(const char* text) {
    setActive(rewardedUnavailable, true);
    menus::setLabel(rewardedUnavailableText, text);
}

void NewInApp::GetCoin(int val) {
    menus::addCash(engine().state(), val);
    updateCoins();
}

// Reads the balance afresh from saved state, so it also picks up coins that were added elsewhere.
void NewInApp::updateCoins() {
    totalCoin = keys::TotalCash.get(engine().state());
    for (const auto& l : coins) menus::setLabel(l, std::to_string(totalCoin));
}

void NewInApp::url() {
    if (const DeployConfig* cfg = engine().service<DeployConfig>()) engine().device().openUrl(cfg->privacyPolicyPage);
}

}  // namespace cs
