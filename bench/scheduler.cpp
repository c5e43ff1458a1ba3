// Cost per frame of the scheduler with many pending delayed calls and timed sequences.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/engine.h"

namespace {

struct Owner : cs::Component {
    long fired = 0;
    cs::Sequence loop(double every) {
        for (;;) {
            co_await cs::seconds(every);
            ++fired;
        }
    }
};

// 100,000 pending items spread over 1,000 components: half delayed calls far in the future,
// half looping sequences of 0.5..10 s, so a frame finds a realistic trickle due.
void BM_FrameWithManyPending(benchmark::State& state) {
    cs::Engine engine;
    std::vector<Owner*> owners;
    engine.addScene("bench", [&](cs::Engine& e) {
        for (int i = 0; i < 1000; ++i) owners.push_back(&e.world().create(fmt::format("owner{}", i)).add<Owner>());
    });
    engine.loadSceneNow(0);
    const auto pending = state.range(0);
    for (long i = 0; i < pending / 2; ++i) owners[i % 1000]->invokeFn([] {}, 1e6 + i);
    for (long i = 0; i < pending / 2; ++i) owners[i % 1000]->start(owners[i % 1000]->loop(0.5 + (i % 96) * 0.1));
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["pending"] = static_cast<double>(pending);
}
BENCHMARK(BM_FrameWithManyPending)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ScheduleAndFireDelayedCall(benchmark::State& state) {
    cs::Engine engine;
    Owner* owner = nullptr;
    engine.addScene("bench", [&](cs::Engine& e) { owner = &e.world().create("o").add<Owner>(); });
    engine.loadSceneNow(0);
    for (auto _ : state) {
        owner->invokeFn([] {}, 0);
        engine.frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_ScheduleAndFireDelayedCall);

}  // namespace

BENCHMARK_MAIN();
