// One frame of the "Game_Play" scene: a career level after OK, countdown running.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/ui.h"
#include "scenes/build_list.h"

namespace {

void BM_GamePlayFrame(benchmark::State& state) {
    cs::Engine engine;
    cs::scenes::registerScenes(engine);
    engine.state().setInt("SelectMode", 2);
    engine.state().setInt("SelectLevel", 12);
    engine.loadSceneNow(*engine.scenePosition("Game_Play"));
    for (int i = 0; i < 300; ++i) engine.frame(1.0 / 60.0);
    if (auto* ok = engine.world().findAny("ok_btn")) ok->get<cs::Button>()->click();
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(engine.world().objectCount());
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
