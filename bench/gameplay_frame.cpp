// The "Game_Play" scene while the garbage truck drives: one whole frame (input, components,
// physics with its contacts, sequences) against one bare Bullet step of the very same world, and
// how many times faster than real time the bot plays career level 30 headless.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>

#include "bot.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "scenes/build_list.h"

namespace {

// Free mode (no countdown), truck 0 released and driving flat out along the middle of the
// street from the city centre toward the yard, past the boxes at its sides.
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
        startAt = {5, truck->position().y, 0};
        startRot = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
        engine.input().setAxis("Vertical", 1);
        launch();
        frames(60);
    }
    // Back to the start, rolling at 10 m/s: Bullet alone keeps it rolling without the engine.
    void launch() {
        rewind();
        truck->get<cs::RigidBody>()->setVelocity(truck->forward() * 10.f);
    }
    bool driving() const {
        const auto* body = truck->get<cs::RigidBody>();
        return !body->isKinematic() && glm::length(body->velocity()) > 2;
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

// Seconds per bare Bullet step of the scene's world, over a few seconds of the drive.
double bareStepSeconds(DrivingScene& s) {
    btDiscreteDynamicsWorld& world = cs::PhysicsWorld::of(s.engine)->bulletWorld();
    s.launch();
    constexpr int kSteps = 4 * kDriveFrames;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) {
        world.stepSimulation(0.02f, 0, 0.02f);
        if (i % kDriveFrames == kDriveFrames - 1) s.launch();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kSteps;
}

void BM_DrivingFrame(benchmark::State& state) {
    DrivingScene s;
    int n = 0;
    long steps = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double paused = 0;
    long moving = 0;
    for (auto _ : state) {
        s.engine.frame(1.0 / 60.0);
        steps += s.engine.lastPhysicsSteps();
        moving += s.driving();
        if (++n == kDriveFrames) {
            state.PauseTiming();
            const auto p0 = std::chrono::steady_clock::now();
            s.launch();
            paused += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
            n = 0;
            state.ResumeTiming();
        }
    }
    const double frame = (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - paused) /
                         static_cast<double>(state.iterations());
    if (s.engine.activeScene() != "Game_Play") state.SkipWithError("the level ended during the run");
    const double stepsPerFrame = static_cast<double>(steps) / static_cast<double>(state.iterations());
    const double bare = bareStepSeconds(s);
    state.counters["objects"] = static_cast<double>(s.engine.world().objectCount());
    state.counters["steps_per_frame"] = stepsPerFrame;
    // A frame against one bare step of the same world (a frame holds 5/6 of a step on average).
    state.counters["frame_per_bare_step"] = frame / bare;
    state.counters["bare_step_us"] = bare * 1e6;
    state.counters["driving_share"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

// The same world stepped by Bullet alone: no components, no syncing of poses, no contacts.
void BM_BareBulletStep(benchmark::State& state) {
    DrivingScene s;
    btDiscreteDynamicsWorld& world = cs::PhysicsWorld::of(s.engine)->bulletWorld();
    s.launch();
    int n = 0;
    for (auto _ : state) {
        world.stepSimulation(0.02f, 0, 0.02f);
        if (++n == kDriveFrames) {
            state.PauseTiming();
            s.launch();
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
