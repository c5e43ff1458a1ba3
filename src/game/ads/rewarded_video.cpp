/*
 * Offers the bonus coins for a video: ShowAd starts it or shows a brief notice, and show_coin_text
 * pays when the reward arrives.
 */
#include "game/ads/rewarded_video.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/new_in_app.h"
#include "game/core/saved_keys.h"
#include "game/core/screen_calls.h"

namespace cs {

Ref<RewardedVideo> RewardedVideo::Instance;

void RewardedVideo::onCreate() {
    Instance = this;
    i_cash = 0;
}

void RewardedVideo::ShowAd() {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady()) {
        // Stored only once a video is ready, so a tap that finds none leaves the saved kind as it
        // was.
        keys::giveReward.set(engine().state(), kRewardKind);
        ads->ShowRewardedVideoBtnEvent();
        return;
    }
    if (ads) ads->LoadRewardedVideo();
    start(noVideoSequence());
}

Sequence RewardedVideo::noVideoSequence() {
    setActive(noVideo, true);
    co_await seconds(1);
    setActive(noVideo, false);
}

void RewardedVideo::show_coin_text(int val) {
    i_cash = menus::addCash(engine().state(), val);
    menus::setLabel(t_total_coins, std::to_string(i_cash));
    NewInApp::showBalanceEverywhere();
}

}  // namespace cs
