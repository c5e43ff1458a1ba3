// The "Game_Play" scene in free mode (no countdown), a whole frame of the game (input,
// components, physics with its contacts, sequences) against a step of stock Bullet on the same
// world, per physics step taken, while the truck drives and while the player walks; and how many
// times faster than real time the bot plays career level 30 headless.
//
// The stock world is built from the game's own: the same bodies and colliders (shapes shared,
// same poses, masses, flags and collision filters; colliders without a body as Bullet's static
// bodies of no mass, which its vehicle raycaster stands on) in a new btDiscreteDynamicsWorld, with the
// truck on a stock btRaycastVehicle (Bullet's own raycaster and friction, the game's wheel
// layout and suspension) and the walker on a stock btKinematicCharacterController. No game code
// runs in its step. The stock truck drives the game truck's lap: before each step its engine
// force or brake is set to hold the speed the game's truck had at that step of its laps (the
// two drive trains differ, so a fixed throttle would leave one of them crawling half the lap).
// The two worlds run in turns, a lap each, so the machine's speed drifting during the run moves
// both alike.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bot.h"
#include "engine/engine.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui.h"
#include "game/actors/walking.h"
#include "scenes/build_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Free mode, OK pressed; the player stands beside truck 0.
struct FreeMode {
    cs::Engine engine;
    cs::Object* truck = nullptr;
    cs::Object* player = nullptr;

    FreeMode() {
        cs::scenes::registerScenes(engine);
        engine.state().setInt("SelectMode", 1);
        engine.state().setInt("ControlSelect", 1);
        engine.loadSceneNow(*engine.scenePosition("Game_Play"));
        frames(300);
        if (auto* ok = engine.world().findAny("ok_btn")) ok->get<cs::Button>()->click();
        frames(2);
        truck = engine.world().findAny("vehicle[0]");
        player = engine.world().findAny("player");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    btDiscreteDynamicsWorld& bullet() { return cs::PhysicsWorld::of(engine)->bulletWorld(); }
};

// Truck 0 released and driving flat out along the middle of the street from the city centre
// toward the yard, past the boxes at its sides; rewound before the street runs out.
struct Driving : FreeMode {
    glm::vec3 startAt{0};
    glm::quat startRot{1, 0, 0, 0};

    Driving() {
        player->setPosition(engine.world().findAny("checkpoint[0]")->position() - glm::vec3(0, 1.2f, 0));
        frames(2);
        startAt = {5, truck->position().y, 0};
        startRot = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
        engine.input().setAxis("Vertical", 1);
        launch();
        frames(60);
    }
    // Back to the start, rolling at 10 m/s.
    void launch() {
        truck->setPosition(startAt);
        truck->setRotation(startRot);
        frames(1);
        truck->get<cs::RigidBody>()->setVelocity(truck->forward() * 10.f);
    }
    bool moving() const {
        const auto* body = truck->get<cs::RigidBody>();
        return !body->isKinematic() && glm::length(body->velocity()) > 2;
    }
    float speed() const { return glm::dot(truck->get<cs::RigidBody>()->velocity(), truck->forward()); }
    glm::vec3 stepWalk() const { return glm::vec3(0); }
};

// The player on foot beside the parked truck, walking backwards along the pavement (the game's
// "Horizontal" control: forward would take the wheel at the truck's door within a second), back
// to the start every few seconds.
struct Walking : FreeMode {
    glm::vec3 startAt{0};
    glm::vec3 last{0};
    Walking() {
        startAt = player->position();
        engine.input().setAxis("Horizontal", 1);
        frames(30);
        last = player->position();
    }
    void launch() {
        player->setPosition(startAt);
        frames(1);
        last = player->position();
    }
    // Shown and a step further than a frame ago.
    bool moving() {
        const glm::vec3 now = player->position();
        const bool moved = glm::length(now - last) > 1e-3f;
        last = now;
        return player->shown() && moved;
    }
    float speed() const { return 0; }
    // What the walker covers in a physics step.
    glm::vec3 stepWalk() const {
        const auto* walk = player->get<cs::TPSMovement>();
        return -player->forward() * (walk ? walk->speed : 0.f) * 0.02f;
    }
};

// btDiscreteDynamicsWorld keeps its actions to itself.
struct ActionsOf : btDiscreteDynamicsWorld {
    static btAlignedObjectArray<btActionInterface*>& of(btDiscreteDynamicsWorld& w) {
        return static_cast<ActionsOf&>(w).m_actions;
    }
};

// The game's character body: the one kinematic capsule that is not a rigid body.
bool isWalker(const btCollisionObject* o, const cs::CharacterBody& body) {
    if (btRigidBody::upcast(o) || !o->isKinematicObject()) return false;
    const auto* capsule = dynamic_cast<const btCapsuleShape*>(o->getCollisionShape());
    return capsule && std::abs(capsule->getRadius() - body.radius) < 1e-4f;
}

// The broadphase group the game's static colliders and bodies pair with (its dynamic bodies').
constexpr int kMovingGroup = 1 << 2;

// The game's world rebuilt on stock Bullet (see the top of the file).
struct StockWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::unique_ptr<btPairCachingGhostObject> walkerGhost;
    std::unique_ptr<btCapsuleShape> walkerShape;
    std::unique_ptr<btKinematicCharacterController> walker;
    std::vector<btTransform> start;
    std::vector<float> lapSpeeds;  // the game truck's forward speed after each step of its laps

    btVector3 walkerLast{0, 0, 0};

    StockWorld(btDiscreteDynamicsWorld& game, const btCollisionObject* gameChassis, const cs::CharacterBody* body,
               const cs::Object* walkerObject, glm::vec3 walkPerStep) {
        world.setGravity(game.getGravity());
        world.setForceUpdateAllAabbs(game.getForceUpdateAllAabbs());
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        const btCollisionObjectArray& all = game.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject* src = all[i];
            const btBroadphaseProxy* proxy = src->getBroadphaseHandle();
            const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
            int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
            // Bullet's own vehicle raycaster casts in the default group, which none of the game's
            // colliders is in: whatever a wheel can stand on accepts it, as the game's wheel rays
            // do, the chassis itself excepted (adding the bit pairs no two colliders anew).
            if (src != gameChassis && src->hasContactResponse()) mask |= btBroadphaseProxy::DefaultFilter;
            if (body && isWalker(src, *body)) continue;  // the walker comes below, on its stock controller
            if (const btRigidBody* rb = btRigidBody::upcast(src)) {
                const btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr,
                                                              const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                              rb->getLocalInertia());
                info.m_friction = rb->getFriction();
                info.m_restitution = rb->getRestitution();
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setWorldTransform(rb->getWorldTransform());
                copy->setCollisionFlags(rb->getCollisionFlags());
                copy->setActivationState(rb->getActivationState());
                if (src == gameChassis) chassis = copy.get();
                world.addRigidBody(copy.get(), group, mask);
                objects.push_back(std::move(copy));
            } else if (src->hasContactResponse()) {
                // A collider without a body stands as Bullet's own static: a body of no mass.
                btRigidBody::btRigidBodyConstructionInfo info(
                    0, nullptr, const_cast<btCollisionShape*>(src->getCollisionShape()));
                info.m_friction = src->getFriction();
                info.m_restitution = src->getRestitution();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setWorldTransform(src->getWorldTransform());
                copy->setCollisionFlags(src->getCollisionFlags());
                copy->forceActivationState(src->getActivationState());
                world.addRigidBody(copy.get(), group, mask);
                objects.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btPairCachingGhostObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(src->getCollisionShape()));
                copy->setWorldTransform(src->getWorldTransform());
                copy->setCollisionFlags(src->getCollisionFlags());
                copy->forceActivationState(src->getActivationState());
                world.addCollisionObject(copy.get(), group, mask);
                objects.push_back(std::move(copy));
            }
        }
        for (int i = 0; i < ActionsOf::of(game).size(); ++i) {
            const auto* v = dynamic_cast<const btRaycastVehicle*>(ActionsOf::of(game)[i]);
            if (!v || v->getRigidBody() != gameChassis || !chassis) continue;
            raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
            btRaycastVehicle::btVehicleTuning tuning;
            vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
            vehicle->setCoordinateSystem(v->getRightAxis(), v->getUpAxis(), v->getForwardAxis());
            chassis->setActivationState(DISABLE_DEACTIVATION);
            for (int w = 0; w < v->getNumWheels(); ++w) {
                const btWheelInfo& g = v->getWheelInfo(w);
                btWheelInfo& s = vehicle->addWheel(g.m_chassisConnectionPointCS, g.m_wheelDirectionCS,
                                                   g.m_wheelAxleCS, g.m_suspensionRestLength1, g.m_wheelsRadius,
                                                   tuning, g.m_bIsFrontWheel);
                s.m_suspensionStiffness = g.m_suspensionStiffness;
                s.m_wheelsDampingCompression = g.m_wheelsDampingCompression;
                s.m_wheelsDampingRelaxation = g.m_wheelsDampingRelaxation;
                s.m_maxSuspensionTravelCm = g.m_maxSuspensionTravelCm;
                s.m_maxSuspensionForce = g.m_maxSuspensionForce;
                s.m_rollInfluence = g.m_rollInfluence;
            }
            vehicle->resetSuspension();
            world.addAction(vehicle.get());
        }
        if (body && walkerObject) {
            walkerShape = std::make_unique<btCapsuleShape>(body->radius, std::max(body->height - 2 * body->radius, 0.01f));
            walkerGhost = std::make_unique<btPairCachingGhostObject>();
            walkerGhost->setCollisionShape(walkerShape.get());
            walkerGhost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            walker = std::make_unique<btKinematicCharacterController>(walkerGhost.get(), walkerShape.get(),
                                                                      body->stepOffset, btVector3(0, 1, 0));
            const glm::vec3 c = walkerObject->position() + body->center;
            btTransform t;
            t.setIdentity();
            t.setOrigin({c.x, c.y, c.z});
            walkerGhost->setWorldTransform(t);  // the controller turns it on its side
            // Its sweeps take their filter from its broadphase entry: in the group the game's
            // colliders accept from a moving body, so it stops where the game's walker does.
            world.addCollisionObject(walkerGhost.get(), btBroadphaseProxy::CharacterFilter | kMovingGroup,
                                     btBroadphaseProxy::AllFilter);
            world.addAction(walker.get());
            walker->setWalkDirection({walkPerStep.x, 0, walkPerStep.z});
        }
        for (auto& o : objects) start.push_back(o->getWorldTransform());
        if (walkerGhost) start.push_back(walkerGhost->getWorldTransform());
    }
    ~StockWorld() {
        if (walker) world.removeAction(walker.get());
        if (vehicle) world.removeAction(vehicle.get());
        if (walkerGhost) world.removeCollisionObject(walkerGhost.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // Back where the game's world stood, the truck rolling at 10 m/s.
    void launch() {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            objects[i]->setWorldTransform(start[i]);
            if (btRigidBody* rb = btRigidBody::upcast(objects[i].get())) {
                rb->setLinearVelocity({0, 0, 0});
                rb->setAngularVelocity({0, 0, 0});
            }
        }
        if (walkerGhost) {
            walkerGhost->setWorldTransform(start.back());
            walkerLast = start.back().getOrigin();
        }
        if (chassis) chassis->setLinearVelocity(chassis->getWorldTransform().getBasis().getColumn(2) * 10);
    }
    // Engine force or brake for the speed the game's truck had after this step of its lap.
    void drive(int stepInLap) {
        if (!vehicle || lapSpeeds.empty()) return;
        const float target = lapSpeeds[std::min<std::size_t>(stepInLap, lapSpeeds.size() - 1)];
        const btVector3 fwd = chassis->getWorldTransform().getBasis().getColumn(2);
        const float error = target - chassis->getLinearVelocity().dot(fwd);
        const float mass = 1 / chassis->getInvMass();
        int driven = 0;
        for (int w = 0; w < vehicle->getNumWheels(); ++w) driven += !vehicle->getWheelInfo(w).m_bIsFrontWheel;
        const float dt = 0.02f;
        for (int w = 0; w < vehicle->getNumWheels(); ++w) {
            const bool back = !vehicle->getWheelInfo(w).m_bIsFrontWheel;
            // Half the speed error made up per step, within what the tyres could plausibly give.
            const float force = error > 0 && back ? std::min(0.5f * mass * error / dt, mass * 9.81f * 0.8f) / driven : 0;
            const float brake = error < 0 ? 0.5f * mass * -error / vehicle->getNumWheels() : 0;
            vehicle->applyEngineForce(force, w);
            vehicle->setBrake(brake, w);
        }
    }
    bool moving() {
        if (chassis) return chassis->getLinearVelocity().length() > 2;
        if (!walkerGhost) return false;
        const btVector3 now = walkerGhost->getWorldTransform().getOrigin();
        const bool moved = (now - walkerLast).length() > 1e-3f;
        walkerLast = now;
        return moved;
    }
};

constexpr int kLap = 240;        // frames: 4 s from the start stays on the street (and on the pavement)
constexpr int kLapSteps = 200;   // the physics steps of those 4 s
constexpr int kSpeedLaps = 4;    // untimed laps of the game that give the stock truck its speeds

// A stock lap, relaunched as the game's is: seconds of its steps (the relaunch untimed, as the
// game's is), and how many of them left it moving.
double stockLap(StockWorld& w, long& moving) {
    w.launch();
    const auto t0 = Clock::now();
    for (int i = 0; i < kLapSteps; ++i) {
        w.drive(i);
        w.world.stepSimulation(0.02f, 0, 0.02f);
        moving += w.moving();
    }
    return since(t0);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A frame of the game per physics step it took, against a stock step of the same world. The
// two run in turns, a lap of the game then a lap of the stock world, so a change of the
// machine's speed during the run falls on both alike.
template <class Scene>
void frameAgainstStock(benchmark::State& state, bool driving) {
    Scene s;
    // The truck's speed after each step of its lap, averaged over a few laps, is what the stock
    // truck holds at that step.
    std::vector<float> lapSpeeds;
    if (driving) {
        std::vector<double> speedSum(kLapSteps, 0.0);
        std::vector<long> speedCount(kLapSteps, 0);
        for (int lap = 0; lap < kSpeedLaps; ++lap) {
            s.launch();
            int lapStep = 0;
            for (int f = 0; f < kLap; ++f) {
                s.engine.frame(1.0 / 60.0);
                const int taken = s.engine.lastPhysicsSteps();
                lapStep += taken;
                if (taken > 0 && lapStep <= kLapSteps) {
                    speedSum[lapStep - 1] += s.speed();
                    ++speedCount[lapStep - 1];
                }
            }
        }
        float last = 10;  // launched at 10 m/s
        for (int i = 0; i < kLapSteps; ++i) {
            if (speedCount[i] > 0) last = static_cast<float>(speedSum[i] / static_cast<double>(speedCount[i]));
            lapSpeeds.push_back(last);
        }
    }
    // The stock world is copied at the start of a lap, so its laps run where the game's do.
    s.launch();
    const cs::CharacterBody* body = driving ? nullptr : s.player->template get<cs::CharacterBody>();
    StockWorld stock(s.bullet(), driving ? s.truck->template get<cs::RigidBody>()->bulletBody() : nullptr, body,
                     driving ? nullptr : s.player, s.stepWalk());
    stock.lapSpeeds = lapSpeeds;

    long steps = 0, moving = 0, stockSteps = 0, stockMoving = 0;
    double game = 0, bare = 0;
    std::vector<double> lapRatios;  // each game lap's time per step over the stock lap's after it
    int n = 0, lapSteps = 0;
    auto lapStart = Clock::now();
    for (auto _ : state) {
        s.engine.frame(1.0 / 60.0);
        const int taken = s.engine.lastPhysicsSteps();
        steps += taken;
        lapSteps += taken;
        moving += s.moving();
        if (++n == kLap) {
            const double lap = since(lapStart);
            state.PauseTiming();
            game += lap;
            s.launch();
            const double stockSeconds = stockLap(stock, stockMoving);
            bare += stockSeconds;
            stockSteps += kLapSteps;
            if (lapSteps > 0) lapRatios.push_back((lap / lapSteps) / (stockSeconds / kLapSteps));
            n = 0;
            lapSteps = 0;
            state.ResumeTiming();
            lapStart = Clock::now();
        }
    }
    game += n > 0 ? since(lapStart) : 0;
    if (s.engine.activeScene() != "Game_Play") state.SkipWithError("the scene ended during the run");
    if (stockSteps == 0) {  // a run too short for a whole lap (Google Benchmark's first tries)
        bare += stockLap(stock, stockMoving);
        stockSteps += kLapSteps;
    }
    const double perStep = game / static_cast<double>(std::max(steps, 1L));
    const double stockPerStep = bare / static_cast<double>(stockSteps);
    const auto iters = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(s.engine.world().objectCount());
    state.counters["steps_per_frame"] = static_cast<double>(steps) / iters;
    state.counters["frame_us_per_step"] = perStep * 1e6;
    state.counters["stock_step_us"] = stockPerStep * 1e6;
    state.counters["ratio_per_step"] = perStep / stockPerStep;
    state.counters["ratio_lap_median"] = median(lapRatios);
    state.counters["moving_share"] = static_cast<double>(moving) / iters;
    state.counters["stock_moving_share"] = static_cast<double>(stockMoving) / static_cast<double>(stockSteps);
}

void BM_DrivingFrame(benchmark::State& state) { frameAgainstStock<Driving>(state, true); }
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

void BM_WalkingFrame(benchmark::State& state) { frameAgainstStock<Walking>(state, false); }
BENCHMARK(BM_WalkingFrame)->Unit(benchmark::kMicrosecond);

// The bot plays career level 30 from a fresh saved state to its level-end screen.
void BM_BotLevel30(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        cs::app::RunOptions opts;
        cs::app::BotOptions bot;
        bot.level = 30;
        cs::app::addMenuChoices(opts, bot);
        const auto t0 = Clock::now();
        cs::app::Session session(opts);
        cs::app::Bot player(session, bot);
        const cs::app::BotOutcome out = player.play();
        wall += since(t0);
        game += out.gameSeconds;
        if (!out.won) state.SkipWithError("the bot did not win level 30");
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_BotLevel30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
