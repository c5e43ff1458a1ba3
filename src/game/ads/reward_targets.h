#pragma once
// Screens that a granted rewarded video calls back into. A screen component implements its
// interface; when a reward arrives the ad manager calls the first live one it finds and skips
// the call when none is loaded.
#include <cstdint>

namespace cs {

// The main menu's coin panel: grants the free coins.
class CoinPanelRewardTarget {
public:
    virtual ~CoinPanelRewardTarget() = default;
    virtual void RewardedFunc() = 0;
};

// The bonus-coins button: pays its coins once the video was watched to the end.
class BonusCoinsRewardTarget {
public:
    static constexpr int32_t kCoins = 250;
    virtual ~BonusCoinsRewardTarget() = default;
    virtual void show_coin_text(int val) = 0;
};

// The level-end screen: starts its reward-received sequence.
class LevelEndRewardTarget {
public:
    virtual ~LevelEndRewardTarget() = default;
    virtual void startWaitforReward() = 0;
};

// The garage: applies the paint chosen before the video.
class GarageRewardTarget {
public:
    virtual ~GarageRewardTarget() = default;
    virtual void change_color(int paint) = 0;
};

// The level selection: refreshes its level buttons.
class LevelSelectionRewardTarget {
public:
    virtual ~LevelSelectionRewardTarget() = default;
    virtual void set_btn() = 0;
};

}  // namespace cs
