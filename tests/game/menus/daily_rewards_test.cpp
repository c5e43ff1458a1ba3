// The daily-reward calendar on a small scene of its own, with a clock the test sets.
#include "game/menus/daily_rewards.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"
#include "support/game_harness.h"

namespace cs::test {

// A calendar of three days, read through objects found by name, with its clock tied to the member
// now. That number changes just where a test moves it, so waits of a day cost no real time. The
// clock and button lambdas capture the fixture itself, which therefore has to outlive the scene.
class DailyRewardsTest : public GameHarness {
protected:
    // A fixed start lets saved claim times be written as plain numbers: 1699913600 further down is
    // kStart less 86,400 seconds, exactly one day before.
    static constexpr int64_t kStart = 1'700'000'000;
    static constexpr int64_t kDay = DailyRewards::kDay;

    int64_t now = kStart;
    DailyRewards* calendar = nullptr;
    IntegrationDailyRewards* prize = nullptr;

    void SetUp() override { open(); }
    // The calendar's panel shown as the menu shows it.
    void open() {
        engine.addScene("calendar", [this](Engine& e) {
            Object& board = e.world().create("board");
            calendar = &board.add<DailyRewards>();
            // The lambda reads now at each call instead of copying it, so a test can move the time
            // after the scene is built.
            calendar->clock = [this] { return now; };
            // The unlike amounts tell the days apart in the totals: 100, then 100 + 0, then 150
            // once the cycle is complete.
            calendar->rewards = {{100, "Coins"}, {0, "Gems"}, {50, "Coins"}};
            for (int d = 0; d < 3; ++d) {
                Object& b = e.world().create("day" + std::to_string(d), &board);
                // The day is captured by value, because the listener runs long after the loop
                // variable is gone.
                b.add<Button>().addListener([this, d] { calendar->claim(d); });
                calendar->dayButtons.add(&b);
                calendar->claimedMarks.add(&e.world().create("mark" + std::to_string(d), &b));
            }
            calendar->timerText = &e.world().create("timer", &board).add<Label>();
            Object& p = e.world().create("prize");
            prize = &p.add<IntegrationDailyRewards>();
            Object& panel = e.world().create("panel", &p);
            prize->rewardPanel = &panel;
            prize->rewardText = &panel.add<Label>();
            // Hidden at first, so that finding it active later proves a claim opened it.
            panel.setActive(false);
            calendar->integration = prize;
        });
        // The scene just added is expected at the end of the build list, so no other scene may be
        // added between the two calls.
        engine.loadSceneNow(static_cast<int>(engine.buildList().size() - 1));
        frames(1);
    }
    bool press(int day) { return obj("day" + std::to_string(day))->get<Button>()->click(); }
    bool open(int day) { return obj("day" + std::to_string(day))->get<Button>()->interactable; }
    bool marked(int day) { return obj("mark" + std::to_string(day))->activeSelf(); }
    std::string timer() { return obj("timer")->get<Label>()->text(); }
    // The refresh has to come before the press, since the day's button opens when the calendar
    // looks at the clock again. A failed ASSERT_TRUE leaves just this helper; the calling test
    // goes on.
    void claimAfter(int64_t seconds, int day) {
        now += seconds;
        calendar->refresh();
        ASSERT_TRUE(press(day));
    }
};

TEST_F(DailyRewardsTest, FirstClaimPaysDayOneAndClosesTheCalendarForADay) {
    EXPECT_EQ(calendar->claimableDay(), 0);
    EXPECT_TRUE(open(0));
    EXPECT_FALSE(open(1));
    EXPECT_EQ(timer(), "Your reward is ready!");

    ASSERT_TRUE(press(0));
    EXPECT_EQ(keys::deathcash.get(engine.state()), 100);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 100) << "the coins announced are paid";
    EXPECT_EQ(prize->rewardText.get()->text(), "You got 100 Coins!");
    EXPECT_TRUE(obj("panel")->activeSelf());
    EXPECT_EQ(keys::LastRewardTime.get(engine.state(), ""), std::to_string(kStart));
    EXPECT_EQ(keys::LastReward.get(engine.state(), -1), 0);
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(open(0));
    EXPECT_EQ(calendar->claimableDay(), std::nullopt);
    EXPECT_EQ(timer(), "Next reward in 24:00:00");

    // The timer counts down as the clock runs.
    now += 3661;
    // 3661 seconds are 1:01:01, and 24:00:00 less that is 22:58:59. The frame alone updates the
    // label, without a call to refresh.
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(timer(), "Next reward in 22:58:59");
    // A second press the same day pays nothing more.
    ASSERT_FALSE(press(0));
    // Calling claim directly goes round the closed button, so the calendar itself has to turn down
    // a day that is not due.
    calendar->claim(1);
    EXPECT_EQ(keys::deathcash.get(engine.state()), 100);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 100);
}

// The prize is called without the calendar: deathcash takes both amounts, 30 + 70 = 100, while
// TotalCash takes the coins alone, 1000 + 70.
TEST_F(DailyRewardsTest, OnlyCoinPrizesArePaidAsCoinsAndEveryPrizeIsAddedUp) {
    keys::TotalCash.set(engine.state(), 1000);
    prize->OnClaimPrize({30, "Gems"});
    EXPECT_EQ(keys::deathcash.get(engine.state()), 30);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 1000);
    prize->OnClaimPrize({70, DailyReward::kCoins});
    EXPECT_EQ(keys::deathcash.get(engine.state()), 100);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 1070);
    EXPECT_EQ(prize->rewardText.get()->text(), "You got 70 Coins!");
}

TEST_F(DailyRewardsTest, DayAfterDayTheCycleAdvancesAndStartsAgain) {
    ASSERT_TRUE(press(0));
    claimAfter(kDay, 1);
    // A reward of nothing is told but adds nothing.
    EXPECT_EQ(prize->rewardText.get()->text(), "You got 0 Gems!");
    EXPECT_EQ(keys::deathcash.get(engine.state()), 100);
    // An hour late is still in time: the chain goes on to the third day.
    claimAfter(kDay + 3600, 2);
    EXPECT_EQ(keys::deathcash.get(engine.state()), 150);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 150);
    EXPECT_TRUE(marked(0) && marked(1) && marked(2));
    // After the last day the cycle opens on its first day again.
    now += kDay;
    calendar->refresh();
    EXPECT_EQ(calendar->claimableDay(), 0);
    EXPECT_FALSE(marked(1));
    ASSERT_TRUE(press(0));
    EXPECT_EQ(keys::deathcash.get(engine.state()), 250);
}

// Two whole days after the last claim is too late, where a day and an hour was not, so day 0 is
// offered in place of day 2.
TEST_F(DailyRewardsTest, AMissedDayStartsTheCycleAgain) {
    ASSERT_TRUE(press(0));
    claimAfter(kDay, 1);
    now += 2 * kDay;
    calendar->refresh();
    EXPECT_EQ(calendar->claimableDay(), 0);
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(open(2));
    ASSERT_TRUE(press(0));
    EXPECT_EQ(keys::LastReward.get(engine.state(), -1), 0);
}

TEST_F(DailyRewardsTest, SavedValuesThatMakeNoSenseCountAsNeverClaimedOrWaiting) {
    struct Case {
        const char* lastTime;
        int lastReward;
        int64_t clockShift;
        std::optional<int> claimable;
    };
    // The unreadable, negative and too large times give day 0. The largest int64_t does parse, but
    // adding a day to it would overflow, and it gives day 0 as well. The rows dated one day before
    // kStart have a good time, so their day number alone decides.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"yesterday", 2, 0, 0},
        {"123abc", 1, 0, 0},
        {"-5", 1, 0, 0},
        {"99999999999999999999", 1, 0, 0},
        {"9223372036854775807", 1, 0, 0},
        // A claim day outside the cycle starts it again.
        {"1699913600", 7, 0, 0},
        {"1699913600", -2, 0, 0},
        // The clock set back before the last claim: wait.
        {"1700003600", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastTime);
        keys::LastRewardTime.set(engine.state(), c.lastTime);
        keys::LastReward.set(engine.state(), c.lastReward);
        EXPECT_EQ(calendar->claimableDay(), c.claimable);
    }
    // The last row is still saved, a claim 3600 seconds ahead of the clock. The wait stays at one
    // day instead of growing to 90,000 seconds.
    EXPECT_EQ(calendar->secondsToNext(), kDay);
}

TEST_F(DailyRewardsTest, DebugTimeMovesTheClockForward) {
    ASSERT_TRUE(press(0));
    keys::DebugTime.set(engine.state(), static_cast<int32_t>(kDay));
    // The test's own clock has not moved; the saved offset of one day is what makes the second day
    // due.
    EXPECT_EQ(calendar->claimableDay(), 1);
    EXPECT_EQ(calendar->secondsToNext(), 0);
}

}  // namespace cs::test
