#pragma once
// The daily-reward calendar: one reward a day, day after day; a day missed starts the cycle
// again from its first day. Claims are reported to IntegrationDailyRewards, which tells the
// player what was won and keeps the sum.
//
// Saved keys: "LastRewardTime" (seconds since the epoch of the last claim, as text), "LastReward"
// (cycle day of the last claim) and "DebugTime" (seconds added to the clock, for testers).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

struct DailyReward {
    // The unit of a prize paid in the game's coins.
    static constexpr const char* kCoins = "Coins";
    int32_t amount = 0;
    std::string unit;
    bool coins() const { return unit == kCoins; }
};

class IntegrationDailyRewards;

class DailyRewards : public Component {
public:
    static constexpr int64_t kDay = 24 * 60 * 60;
    // Claim times beyond this are not believed (and cannot overflow the day arithmetic).
    static constexpr int64_t kLatestClaim = int64_t{1} << 40;

    std::vector<DailyReward> rewards;  // one per day of the cycle
    RefList<Object> dayButtons;        // the claim button of each day
    RefList<Object> claimedMarks;      // shown on the days of the running cycle already claimed
    Ref<Label> timerText;
    Ref<IntegrationDailyRewards> integration;
    // Seconds since the epoch; the system clock when not set.
    std::function<int64_t()> clock;

    void onEnable() override;
    void update() override;

    // The day button of cycle day `day`; anything but the day open now is ignored.
    void claim(int day);
    // The cycle day that can be claimed now, if any.
    std::optional<int> claimableDay() const;
    // Seconds until the next claim opens (0 when one is open).
    int64_t secondsToNext() const;
    void refresh();

private:
    int64_t now() const;
    std::optional<int64_t> lastClaim() const;
    // Days of the running cycle already claimed: 0 when the cycle starts again.
    int claimedDays() const;
    int64_t shownSeconds_ = -1;
};

class IntegrationDailyRewards : public Component {
public:
    Ref<Object> rewardPanel;
    Ref<Label> rewardText;

    // "You got {amount} {unit}!"; a claim of at least 1 adds its amount to "deathcash", and a
    // coin prize is also paid into "TotalCash", so the player gets what the panel announces.
    void OnClaimPrize(const DailyReward& reward);
};

}  // namespace cs
