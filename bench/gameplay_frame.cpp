// The "Game_Play" scene while the garbage truck drives: one whole frame (input, components,
// physics with its contacts, sequences) against one bare Bullet step of the very same world, and
// how many times faster than real time the bot plays career level 30 headless.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>

#include "bot.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "scenes/build_list.h"

namespace {

// Free mode (no countdown), truck 0 released and driving flat out down the street to the city.
struct DrivingScene {
    cs::Engine engine;
    cs::Object* truck = nullptr;
    glm::vec3 startAt{0};
    glm::quat startRot{1, 0, 0, 0};

    DrivingScene() {
        cs::scenes::registerScenes(engine);
        engine.state().setInt("SelectMode", 1);
        engine.state().setInt("ControlSelect", 1);
        engine.loadSceneNow(*engine.scenePosition("Game_Play"));
        frames(300);
        if (auto* ok = engine.world().findAny("ok_btn")) ok->get<cs::Button>()->click();
        cs::Object& player = *engine.world().findAny("player");
        player.setPosition(engine.world().findAny("checkpoint[0]")->position() - glm::vec3(0, 1.2f, 0));
        frames(2);
        truck = engine.world().findAny("vehicle[0]");
        startAt = truck->position();
        startRot = truck->rotation();
        engine.input().setAxis("Vertical", 1);
        frames(60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // Back to the start before the street runs out.
    void rewind() {
        truck->setPosition(startAt);
        truck->setRotation(startRot);
        frames(1);
    }
};

constexpr int kDriveFrames = 240;  // 4 s of driving from the start stays on the street

void BM_DrivingFrame(benchmark::State& state) {
    DrivingScene s;
    int n = 0;
    for (auto _ : state) {
        s.engine.frame(1.0 / 60.0);
        if (++n == kDriveFrames) {
            state.PauseTiming();
            s.rewind();
            n = 0;
            state.ResumeTiming();
        }
    }
    if (s.engine.activeScene() != "Game_Play") state.SkipWithError("the level ended during the run");
    state.counters["objects"] = static_cast<double>(s.engine.world().objectCount());
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

// The same world stepped by Bullet alone: no components, no syncing of poses, no contacts.
void BM_BareBulletStep(benchmark::State& state) {
    DrivingScene s;
    btDiscreteDynamicsWorld& world = cs::PhysicsWorld::of(s.engine)->bulletWorld();
    int n = 0;
    for (auto _ : state) {
        world.stepSimulation(0.02f, 0, 0.02f);
        if (++n == kDriveFrames) {
            state.PauseTiming();
            s.rewind();
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

// The bot plays career level 30 from a fresh saved state to its level-end screen.
void BM_BotLevel30(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        cs::app::RunOptions opts;
        cs::app::BotOptions bot;
        bot.level = 30;
        cs::app::addMenuChoices(opts, bot);
        const auto t0 = std::chrono::steady_clock::now();
        cs::app::Session session(opts);
        cs::app::Bot player(session, bot);
        const cs::app::BotOutcome out = player.play();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += out.gameSeconds;
        if (!out.won) state.SkipWithError("the bot did not win level 30");
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_BotLevel30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
