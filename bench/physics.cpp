// The physics of a city with one truck driving round a square: a ground slab 460 x 300, 96
// buildings, 60 roadside trash boxes, 15 trigger volumes (gates, drop points, checkpoints) and a
// 9 t truck on the raycast vehicle.
//   BM_PhysicsStep: one fixed step of the physics world as the engine runs it: objects synced
//                   in, Bullet's step (the truck's wheels and tyres included), poses written back,
//                   contacts delivered.
//   BM_BulletStep:  Bullet's own step of the same world, nothing of ours around it.
//   BM_EngineFrame: a whole engine frame of the same scene (60 per second, 0 to 2 fixed steps),
//                   for scale.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "services/vehicle_controller.h"

namespace {

using namespace cs;

Object& staticBox(Engine& e, const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false) {
    Object& o = e.world().create(name);
    o.setLocalPosition(pos);
    o.add<BoxCollider>(size).isTrigger = trigger;
    return o;
}

struct City {
    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::install(engine);
    VehicleController* truck = nullptr;

    City() {
        engine.addScene("city", [this](Engine& e) {
            staticBox(e, "ground", {0, -0.5f, 0}, {460, 1, 300});
            // Blocks on a 36 m grid, leaving an open square in the middle for the truck.
            int n = 0;
            for (int gx = -6; gx < 6; ++gx)
                for (int gz = -4; gz < 4; ++gz) {
                    const glm::vec3 at{gx * 36.f + 18, 0, gz * 36.f + 18};
                    if (std::abs(at.x) < 60 && std::abs(at.z) < 60) continue;
                    staticBox(e, "building" + std::to_string(n++), at + glm::vec3(0, 6, 0), {22, 12, 22});
                    if (n % 3 == 0)
                        staticBox(e, "trash" + std::to_string(n), at + glm::vec3(13, 0.7f, 0), {1.2f, 1.4f, 1.2f});
                }
            for (int i = 0; n < 96 + 20; ++i, ++n)  // the rest of the trash boxes along the square
                staticBox(e, "trash_road" + std::to_string(i), {-55.f + 5.5f * i, 0.7f, -58}, {1.2f, 1.4f, 1.2f});
            for (int i = 0; i < 15; ++i)
                staticBox(e, "volume" + std::to_string(i), {-150.f + 20 * i, 1.5f, 100}, {6, 3, 6}, true);

            Object& v = e.world().create("vehicle[0]");
            v.setLocalPosition({0, 0, 0});
            v.add<RigidBody>(RigidBody::Type::Dynamic, 9000).setCenterOfMass({0, 0.9f, 0});
            v.add<BoxCollider>(glm::vec3(2.5f, 2.6f, 7.5f)).center = {0, 1.9f, 0};
            truck = &v.add<VehicleController>();
        });
        engine.loadSceneNow(0);
        engine.input().setAxis("Vertical", 0.3f);
        engine.input().setAxis("Horizontal", 1);
        for (int i = 0; i < 600; ++i) engine.frame(1.0 / 60);  // up to speed on its circle
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    City city;
    for (auto _ : state) city.physics.step(0.02f);
    state.counters["kmh"] = city.truck->speedKmh();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_BulletStep(benchmark::State& state) {
    City city;
    btDiscreteDynamicsWorld& world = city.physics.bulletWorld();
    for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
    state.counters["objects"] = world.getNumCollisionObjects();
}
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) {
    City city;
    for (auto _ : state) city.engine.frame(1.0 / 60);
    state.counters["kmh"] = city.truck->speedKmh();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
