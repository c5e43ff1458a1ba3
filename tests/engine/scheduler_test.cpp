/*
 * Checks when sequences and delayed calls run, by stepping an engine frame by frame and reading
 * back the clock times a test component recorded. Each test gets a fresh scene holding one such
 * component, starts sequences or delayed calls on it, then advances with frames(), where one frame
 * is 1/60 s. Expected times can therefore be worked out as frame counts: 30 frames are 0.5 s.
 * Pausing goes through the clock's time scale, and hiding or destroying the owning object shows
 * which work ends with it.
 */
#include "support/engine_fixture.h"

namespace cs::test {

namespace {
struct Timed : Component {
    std::vector<std::pair<std::string, double>> marks;
    // Stamps with scaled time, so a stretch spent at time scale 0 adds nothing to the marks.
    void mark(const std::string& what) { marks.emplace_back(what, engine().clock().time()); }
    void ping() { mark("ping"); }
    void pong() { mark("pong"); }
    Sequence chain(int links, double each) {
        for (int i = 0; i < links; ++i) co_await seconds(each);
        mark("chain done");
    }
    Sequence steps() {
        mark("step 0");
        co_await seconds(1);
        mark("step 1");
        co_await seconds(1);
        mark("step 2");
    }
    Sequence hideSelf() {
        co_await seconds(0.1);
        object().setActive(false);
        co_await seconds(0.1);
        mark("after hide");
    }
};
}  // namespace

class SchedulerTest : public EngineTest {
protected:
    Timed* t = nullptr;
    void SetUp() override {
        loadScene([this](Engine& e) { t = &e.world().create("timed").add<Timed>(); });
    }
    // Gives the time of the first mark with that name, or -1 when there is none; marks start at
    // time 0, so -1 cannot be mistaken for one.
    double at(const std::string& what) const {
        for (auto& [w, time] : t->marks)
            if (w == what) return time;
        return -1;
    }
};

TEST_F(SchedulerTest, ChainOfShortWaitsTakesItsExactSum) {
    t->start(t->chain(54, 0.05));
    // Each 0.05 s wait takes 3 frames, so 54 links need 162; after 161 the last wait is still
    // open.
    frames(161);
    EXPECT_EQ(at("chain done"), -1);
    frames(1);
    EXPECT_NEAR(at("chain done"), 2.7, 1e-9) << "three 1/60 s frames make each 0.05 s wait";
}

TEST_F(SchedulerTest, SequenceRunsToFirstWaitAtOnceAndStandsStillWhilePaused) {
    t->start(t->steps());
    EXPECT_EQ(at("step 0"), 0);
    frames(30);
    engine.clock().setTimeScale(0);
    // These frames add 10 s of unscaled time and no scaled time: step 1 lands at 0.5 + 0.5 = 1.0,
    // while the unscaled clock reads 0.5 + 10 + 0.5 = 11.
    frames(600);
    EXPECT_EQ(at("step 1"), -1);
    engine.clock().setTimeScale(1);
    frames(30);
    EXPECT_NEAR(at("step 1"), 1.0, 1e-9);
    EXPECT_NEAR(engine.clock().unscaledTime(), 11.0, 1e-9);
}

TEST_F(SchedulerTest, CallsDueInOneFrameRunByDueTimeThenOrderScheduled) {
    // Both delays end inside the first frame (about 0.0167 s), so pong runs last although it was
    // scheduled first.
    t->invoke(&Timed::pong, 0.015);
    t->invoke(&Timed::ping, 0.01);
    t->invokeFn([this] { t->mark("tie-a"); }, 0.01);
    frames(1);
    ASSERT_EQ(t->marks.size(), 3u);
    EXPECT_EQ(t->marks[0].first, "ping");
    EXPECT_EQ(t->marks[1].first, "tie-a");
    EXPECT_EQ(t->marks[2].first, "pong");
}

TEST_F(SchedulerTest, ZeroDelayRescheduledFromACallWaitsForNextFrame) {
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        t->invokeFn(again, 0);
    };
    t->invokeFn(again, 0);
    frames(3);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, HidingEndsSequencesButNotDelayedCalls) {
    t->start(t->steps());
    t->invoke(&Timed::ping, 1.5);
    t->object().setActive(false);
    frames(120);
    EXPECT_EQ(at("step 1"), -1);
    EXPECT_NEAR(at("ping"), 1.5, 1e-9);
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
}

TEST_F(SchedulerTest, HidingEndsLongSequencesStartedAmongManyShortOnes) {
    // The short ones finish while the long ones run, leaving stale places in the owner's list.
    t->start(t->chain(10, 1));
    for (int i = 0; i < 100; ++i) {
        t->start(t->chain(1, 0.01 * (i % 3)));
        if (i == 50) t->start(t->steps());
        if (i % 10 == 0) frames(1);
    }
    frames(2);
    EXPECT_EQ(engine.scheduler().runningSequences(), 2u);
    t->object().setActive(false);
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
    // About 11.7 s, longer than the 10 s chain, so had that chain survived it would add a 101st
    // "chain done" mark.
    frames(700);
    EXPECT_EQ(at("step 2"), -1);
    EXPECT_EQ(std::count_if(t->marks.begin(), t->marks.end(), [](auto& m) { return m.first == "chain done"; }), 100);
}

TEST_F(SchedulerTest, SequenceThatHidesItsOwnObjectEndsSafely) {
    t->start(t->hideSelf());
    // Half a second, well past the 0.2 s at which the second wait would have ended.
    frames(30);
    EXPECT_EQ(at("after hide"), -1);
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
}

TEST_F(SchedulerTest, DestroyAndCancelEndDelayedCalls) {
    t->invoke(&Timed::ping, 0.5);
    t->cancelInvokes();
    t->invoke(&Timed::pong, 0.5);
    frames(40);
    EXPECT_EQ(at("ping"), -1);
    EXPECT_NEAR(at("pong"), 0.5, 1e-9);
    t->invoke(&Timed::ping, 0.5);
    t->start(t->steps());
    engine.world().destroy(t->object());
    frames(120);  // t is gone: nothing may run on it
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
    EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, RealTimeWaitsIgnoreTheTimeScale) {
    bool done = false;
    struct Real : Component {
        bool* done;
        Sequence go() {
            co_await realSeconds(0.5);
            *done = true;
        }
    };
    auto& r = t->object().add<Real>();
    r.done = &done;
    engine.clock().setTimeScale(0);
    r.start(r.go());
    frames(31);
    EXPECT_TRUE(done);
}

}  // namespace cs::test
