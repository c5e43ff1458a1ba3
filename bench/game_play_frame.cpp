// One frame of the "Game_Play" scene after OK. Free mode, so that millions of frames never run
// a countdown out and leave the scene.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/ui.h"
#include "scenes/build_list.h"

namespace {

void BM_GamePlayFrame(benchmark::State& state) {
    cs::Engine engine;
    cs::scenes::registerScenes(engine);
    engine.state().setInt("SelectMode", 1);
    engine.loadSceneNow(*engine.scenePosition("Game_Play"));
    for (int i = 0; i < 300; ++i) engine.frame(1.0 / 60.0);
    if (auto* ok = engine.world().findAny("ok_btn")) ok->get<cs::Button>()->click();
    for (auto _ : state) engine.frame(1.0 / 60.0);
    if (engine.activeScene() != "Game_Play") state.SkipWithError("the level ended during the run");
    state.counters["objects"] = static_cast<double>(engine.world().objectCount());
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
