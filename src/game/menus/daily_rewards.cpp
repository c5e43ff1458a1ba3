/*
 * Runs a cycle of daily rewards from two saved values, the time of the last claim and the index of
 * the day claimed. From these it works out how many days are marked claimed, which day is open and
 * how long to wait. claim() saves both values, pays out through IntegrationDailyRewards and
 * redraws; update() redraws when the countdown changes.
 */
#include "game/menus/daily_rewards.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <limits>

#include "engine/engine.h"
#include "game/ads/new_in_app.h"
#include "game/core/saved_keys.h"
#include "game/menus/menu_calls.h"

namespace cs {

int64_t DailyRewards::now() const {
    const int64_t t =
        clock ? clock()
              : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
    // DebugTime shifts the clock by that many seconds, for claims as well as for the countdown.
    return t + keys::DebugTime.get(engine().state());
}

std::optional<int64_t> DailyRewards::lastClaim() const {
    const std::string text = keys::LastRewardTime.get(engine().state());
    int64_t t = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, t);
    // Anything but a plain number of seconds since the epoch counts as never claimed.
    if (text.empty() || ec != std::errc() || ptr != end || t < 0 || t > kLatestClaim) return std::nullopt;
    return t;
}

// With seven rewards and day 2 claimed last, this returns 3 until two kDay have passed, then 0.
// With day 6 claimed last it returns 7 for one kDay, then 0.
int DailyRewards::claimedDays() const {
    const auto last = lastClaim();
    if (!last || rewards.empty()) return 0;
    const int64_t elapsed = now() - *last;
    if (elapsed >= 2 * kDay) return 0;  // a day was missed
    const int32_t day = keys::LastReward.get(engine().state());
    // A saved index outside the reward list starts the cycle again.
    if (day < 0 || static_cast<std::size_t>(day) >= rewards.size()) return 0;
    // The cycle's last day claimed yesterday: a new cycle opens.
    if (elapsed >= kDay && static_cast<std::size_t>(day) + 1 == rewards.size()) return 0;
    return day + 1;
}

std::optional<int> DailyRewards::claimableDay() const {
    if (rewards.empty()) return std::nullopt;
    if (secondsToNext() > 0) return std::nullopt;
    // Once the wait is over claimedDays() is below rewards.size(), so the count doubles as the
    // index of the next reward.
    return claimedDays();
}

int64_t DailyRewards::secondsToNext() const {
    const auto last = lastClaim();
    if (!last) return 0;
    const int64_t elapsed = now() - *last;
    // A clock set back before the last claim waits a full day from the claim.
    if (elapsed < 0) return kDay;
    return elapsed >= kDay ? 0 : kDay - elapsed;
}

void DailyRewards::claim(int day) {
    const auto open = claimableDay();
    // Ignores a press for a day that is not open, including a second press after the claim is
    // saved.
    if (!open || *open != day) return;
    SavedState& s = engine().state();
    // Both values are saved before refresh(), which reads them back to mark the day and restart
    // the countdown.
    keys::LastRewardTime.set(s, std::to_string(now()));
    keys::LastReward.set(s, day);
    integration.with([&](IntegrationDailyRewards& i) { i.OnClaimPrize(rewards[static_cast<std::size_t>(day)]); });
    refresh();
}

void DailyRewards::refresh() {
    const int claimed = claimedDays();
    const auto open = claimableDay();
    for (std::size_t d = 0; d < dayButtons.size(); ++d) {
        const auto day = static_cast<int>(d);
        setActive(claimedMarks.at(d), day < claimed);
        menus::setInteractable(dayButtons.at(d), open && *open == day);
    }
    const int64_t wait = secondsToNext();
    // Remembered so that update() redraws only when the whole-second wait changes, not on each
    // frame.
    shownSeconds_ = wait;
    if (wait == 0) {
        menus::setLabel(timerText, "Your reward is ready!");
    } else {
        // A wait of 3725 seconds shows as 01:02:05.
        menus::setLabel(timerText,
                        fmt::format("Next reward in {:02}:{:02}:{:02}", wait / 3600, wait / 60 % 60, wait % 60));
    }
}

void DailyRewards::onEnable() { refresh(); }

void DailyRewards::update() {
    if (secondsToNext() != shownSeconds_) refresh();
}

void IntegrationDailyRewards::OnClaimPrize(const DailyReward& reward) {
    menus::setLabel(rewardText, fmt::format("You got {} {}!", reward.amount, reward.unit));
    setActive(rewardPanel, true);
    // An amount below 1 is announced but adds nothing. Otherwise deathcash grows for any unit,
    // while the coin balance grows only for coins.
    if (reward.amount >= 1) {
        SavedState& s = engine().state();
        keys::deathcash.add(s, reward.amount);  // saturates at the top of the range
        if (reward.coins()) {
            menus::addCash(s, reward.amount);
            NewInApp::showBalanceEverywhere();
        }
    }
}

}  // namespace cs
