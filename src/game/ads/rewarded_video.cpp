#include "game/ads/rewarded_video.h"

#include "engine/engine.h"
#include "game/core/screen_calls.h"

namespace cs {

Ref<RewardedVideo> RewardedVideo::Instance;

void RewardedVideo::onCreate() {
    Instance = this;
    i_cash = 0;
}

void RewardedVideo::ShowAd() { show_coin_text(250); }

void RewardedVideo::show_coin_text(int val) {
    i_cash = menus::addCash(engine().state(), val);
    menus::setLabel(t_total_coins, std::to_string(i_cash));
}

}  // namespace cs
