#pragma once
// The bonus-coins button: 250 coins for a rewarded video watched to the end, never for a tap.
// The button asks the ad manager for the video under reward kind 3; the ad manager's reward
// dispatch calls show_coin_text once the video has earned its reward.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/ads/reward_targets.h"

namespace cs {

class RewardedVideo : public Component, public BonusCoinsRewardTarget {
public:
    static Ref<RewardedVideo> Instance;

    static constexpr int32_t kRewardKind = 3;

    Ref<Label> t_total_coins;
    Ref<Object> noVideo;  // shown for a second when no video is ready
    int32_t i_cash = 0;

    void onCreate() override;

    void ShowAd();
    void show_coin_text(int val) override;

private:
    Sequence noVideoSequence();
};

}  // namespace cs
