// Costs that must grow in step with the counts, 1k to 32k (the fitted complexity should read
// N, not N^2); a few iterations each, as setting up the big cases takes longer than the cases:
//   BM_UnloadScene:     unloading a scene of N objects with a component each, some sharing
//                       names as trees and boxes do;
//   BM_HideAfterShortSequences: hiding an object whose long sequence has outlived N short
//                       ones it started (a cancel must not walk the finished ones).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/engine.h"

namespace {

struct Ticker : cs::Component {
    void update() override {}
    cs::Sequence longOne() { co_await cs::seconds(1e6); }
    cs::Sequence shortOne() { co_return; }
};

void BM_UnloadScene(benchmark::State& state) {
    const auto n = state.range(0);
    cs::Engine engine;
    engine.addScene("big", [n](cs::Engine& e) {
        for (long i = 0; i < n; ++i) {
            cs::Object& o = e.world().create(i % 4 ? fmt::format("object{}", i) : std::string("tree"));
            o.add<Ticker>();
            if (i % 8 == 0) e.world().create("part", &o).add<Ticker>();
        }
    });
    engine.addScene("empty", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        engine.loadSceneNow(0);
        engine.frame(1.0 / 60);
        state.ResumeTiming();
        engine.loadSceneNow(1);  // unloads the big one
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_UnloadScene)->RangeMultiplier(2)->Range(1 << 10, 1 << 15)->Iterations(8)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HideAfterShortSequences(benchmark::State& state) {
    const auto n = state.range(0);
    cs::Engine engine;
    Ticker* t = nullptr;
    engine.addScene("s", [&t](cs::Engine& e) { t = &e.world().create("runner").add<Ticker>(); });
    for (auto _ : state) {
        state.PauseTiming();
        engine.loadSceneNow(0);
        t->object().setActive(true);
        t->start(t->longOne());
        for (long i = 0; i < n; ++i) t->start(t->shortOne());
        state.ResumeTiming();
        t->object().setActive(false);  // ends the long sequence
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_HideAfterShortSequences)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 15)
    ->Iterations(8)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
