// The vehicle controller on a flat test ground: driving, control hand-over, the assists.
#include "services/vehicle_controller.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "support/physics_fixture.h"
#include "engine/touch_controls.h"
#include "engine/ui.h"

namespace cs::test {
namespace {

enum class Kind { Truck, Car };

Object& makeVehicle(Engine& e, const std::string& name, Kind kind, glm::vec3 at = {0, 0, 0}, VehicleTuning tuning = {},
                    bool kinematic = false) {
    const bool car = kind == Kind::Car;
    Object& v = e.world().create(name);
    v.setLocalPosition(at);
    auto& body =
        v.add<RigidBody>(kinematic ? RigidBody::Type::Kinematic : RigidBody::Type::Dynamic, car ? 1300.f : 9000.f);
    // About half the height of the box's centre, which keeps the vehicle from tipping easily in
    // turns.
    body.setCenterOfMass({0, car ? 0.45f : 0.9f, 0});
    v.add<BoxCollider>(car ? glm::vec3(1.8f, 1.2f, 4.3f) : glm::vec3(2.5f, 2.6f, 7.5f)).center = {0, car ? 0.9f : 1.9f,
                                                                                                  0};
    v.add<VehicleController>(std::move(tuning));
    return v;
}

class VehicleTest : public PhysicsTest {
protected:
    // Both point into the scene built last, so a test that calls build() itself has to fetch the
    // controller again, as scene() does.
    Object* vehicle = nullptr;
    VehicleController* drive = nullptr;

    // One vehicle on a wide ground.
    void scene(Kind kind, const std::function<void(VehicleTuning&)>& tune = {}) {
        // The change is made to a copy before the vehicle exists, so the controller is created
        // with the final values.
        VehicleTuning t = kind == Kind::Car ? VehicleTuning::car() : VehicleTuning::truck();
        if (tune) tune(t);
        build([&](Engine& e) {
            ground(e, 1500);
            // Starts far back because forward is +z and the long runs need the ground ahead.
            vehicle = &makeVehicle(e, "vehicle", kind, {0, 0, -600}, t);
        });
        drive = vehicle->get<VehicleController>();
        seconds(0.5);  // settle on the springs
    }
    // Sets all four axes each time, so one left out returns to 0: input(1) also straightens the
    // wheel and lets go of both brakes. The values then hold until the next call.
    void input(float vertical, float horizontal = 0, float brake = 0, float handbrake = 0) {
        engine.input().setAxis("Vertical", vertical);
        engine.input().setAxis("Horizontal", horizontal);
        engine.input().setAxis("Brake", brake);
        engine.input().setAxis("Handbrake", handbrake);
    }
    // Seconds of full throttle to reach a speed (or -1 within the limit).
    double timeTo(float kmh, double limit = 40) {
        input(1);
        // Measured on the engine's clock, which makes the result simulated seconds, whatever the
        // speed of the machine.
        const double t0 = engine.clock().time();
        while (drive->speedKmh() < kmh) {
            if (engine.clock().time() - t0 > limit) return -1;
            frames(1);
        }
        // The throttle is let go at the target speed, so whatever a test does next starts from
        // coasting.
        input(0);
        return engine.clock().time() - t0;
    }
    // Degrees from world +z, positive to the right: a forward of (1, 0, 0) gives 90. It wraps at
    // 180, which matters for a vehicle that spins round.
    float heading() const {
        const glm::vec3 f = vehicle->forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    float yawRate() const { return vehicle->get<RigidBody>()->angularVelocity().y; }
};

TEST_F(VehicleTest, TruckAndCarPickUpSpeedLikeTheirKind) {
    struct Case {
        Kind kind;
        float kmh;
        double fastest, slowest;
    };
    // The truck has to reach 50 km/h in 5 to 12 s, the car 100 km/h in 6 to 14 s.
    for (Case c : {Case{Kind::Truck, 50, 5, 12}, Case{Kind::Car, 100, 6, 14}}) {
        SCOPED_TRACE(c.kmh);
        scene(c.kind);
        const double t = timeTo(c.kmh);
        // A run that misses the speed returns -1 from timeTo and so fails this lower bound.
        EXPECT_GE(t, c.fastest);
        EXPECT_LE(t, c.slowest);
        EXPECT_GE(drive->gear(), 2);                  // it shifted up on the way
        EXPECT_NEAR(vehicle->position().x, 0, 0.5f);  // and kept straight
        EXPECT_NEAR(vehicle->position().y, 0, 0.05f);
    }
}

TEST_F(VehicleTest, TopSpeedHoldsAndTheReadoutFollowsTheUnit) {
    scene(Kind::Car, [](VehicleTuning& t) { t.topSpeed = 60; });
    input(1);
    seconds(15);
    EXPECT_GT(drive->speedKmh(), 56);
    EXPECT_LT(drive->speedKmh(), 61);
    auto& settings = VehicleSettings::of(engine);
    EXPECT_NEAR(drive->speed(), drive->speedKmh(), 1e-3f);
    EXPECT_FLOAT_EQ(drive->topSpeed(), 60);
    // The unit is read at the call, with no frame needed in between: 60 km/h reads as 60 *
    // 0.621371 = 37.28 mph, while speedKmh() stays in km/h.
    settings.speedUnit = SpeedUnit::Mph;
    EXPECT_NEAR(drive->speed(), drive->speedKmh() * 0.621371f, 1e-3f);
    EXPECT_NEAR(drive->topSpeed(), 37.28f, 0.01f);
}

TEST_F(VehicleTest, BackwardPedalBrakesFirstThenReverses) {
    scene(Kind::Truck);
    timeTo(30);
    input(-1);
    bool reversedWhileRolling = false;
    // Looks at each of the 120 frames (2 s), since a reverse gear engaged for a moment while
    // rolling would not show at the end. Below 3 km/h the change is allowed.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        if (drive->speedKmh() > 3 && drive->gear() < 0) reversedWhileRolling = true;
    }
    EXPECT_FALSE(reversedWhileRolling);
    seconds(4);
    EXPECT_EQ(drive->gear(), -1);
    EXPECT_LT(drive->speedKmh(), -10);
    // Speed is negative in reverse while reverseTopSpeed is a positive figure, hence the minus
    // sign; 1 km/h is allowed over it.
    EXPECT_GT(drive->speedKmh(), -drive->tuning.reverseTopSpeed - 1);
    input(1);  // forward again: brakes out of the reverse, then drives on
    seconds(4);
    EXPECT_GE(drive->gear(), 1);
    EXPECT_GT(drive->speedKmh(), 5);
}

TEST_F(VehicleTest, SteeringTurnsTheWayAskedWithLessLockAtSpeed) {
    scene(Kind::Truck);
    input(0.4f, 1);
    seconds(1);
    const float slowLock = drive->steerAngle();
    EXPECT_GT(slowLock, 30);
    seconds(3);
    EXPECT_GT(heading(), 30);  // to the right
    // Straightens and coasts first, so that the run up to 70 km/h doesn't begin in the middle of a
    // turn.
    input(0, 0);
    seconds(2);
    timeTo(70);
    input(0, -1);
    seconds(1);
    EXPECT_LT(drive->steerAngle(), 0);
    // A third of the lock at low speed: with 33 degrees there, less than 11 are allowed here.
    EXPECT_LT(std::abs(drive->steerAngle()), slowLock / 3);
    // At the tyres' limit the truck still stays on its wheels.
    seconds(2);
    // The dot product is the cosine of the tilt, so 0.95 allows about 18 degrees of lean.
    EXPECT_GT(glm::dot(vehicle->up(), glm::vec3(0, 1, 0)), 0.95f);
}

TEST_F(VehicleTest, WithoutControlItTakesNoInputAndHoldsItsBrakes) {
    scene(Kind::Truck);
    timeTo(30);
    drive->canControl = false;
    // Full throttle and full lock are asked for, so coming to rest with straight wheels shows that
    // both are ignored.
    input(1, 1);
    seconds(4);
    EXPECT_NEAR(drive->speedKmh(), 0, 0.5f);
    EXPECT_NEAR(drive->steerAngle(), 0, 0.5f);
    // A second look a second later tells brakes that hold from a truck that is creeping.
    const glm::vec3 stopped = vehicle->position();
    seconds(1);
    EXPECT_LT(glm::length(vehicle->position() - stopped), 0.05f);
    // The axes still hold the throttle from before, so giving control back is enough to set it
    // moving.
    drive->canControl = true;
    seconds(2);
    EXPECT_GT(drive->speedKmh(), 5);
}

TEST_F(VehicleTest, OnlyTheActivePlayerVehicleDrives) {
    Object *a = nullptr, *b = nullptr;
    build([&](Engine& e) {
        ground(e, 400);
        a = &makeVehicle(e, "vehicle[0]", Kind::Truck, {-10, 0, 0});
        b = &makeVehicle(e, "vehicle[1]", Kind::Truck, {10, 0, 0});
    });
    auto* ca = a->get<VehicleController>();
    auto* cb = b->get<VehicleController>();
    EXPECT_EQ(VehicleController::active(engine), cb);  // the one shown last
    // Both controllers see the same input axes; being active is what decides which truck moves.
    ca->makeActive();
    EXPECT_TRUE(ca->isActive());
    input(1);
    seconds(3);
    EXPECT_GT(a->position().z, 5);
    EXPECT_NEAR(b->position().z, 0, 0.05f);
    a->setActive(false);  // hidden: the other one takes over
    EXPECT_EQ(VehicleController::active(engine), cb);
    // The throttle is still down from the first truck's turn, so b drives off with no new input.
    seconds(3);
    EXPECT_GT(b->position().z, 5);
    b->setActive(false);
    // With the last vehicle hidden there is no active one, and callers of active() have to expect
    // null.
    EXPECT_EQ(VehicleController::active(engine), nullptr);
}

TEST_F(VehicleTest, OnScreenPedalAndWheelDriveTheTruck) {
    Object *gas = nullptr, *wheel = nullptr;
    build([&](Engine& e) {
        ground(e, 400);
        vehicle = &makeVehicle(e, "vehicle", Kind::Truck);
        gas = &e.world().create("gas");
        gas->add<UiRect>().offset = {1100, 600};
        gas->add<Button>();
        gas->add<HoldButton>("Vertical", 1);
        wheel = &e.world().create("wheel");
        auto& r = wheel->add<UiRect>();
        // The wheel's centre comes out at (200, 500) with y growing downwards: (200, 410) is 90
        // above it and (290, 500) is 90 to its right, a clockwise quarter turn.
        r.anchor = {0, 0};
        r.size = {200, 200};
        r.offset = {200, 500};
        wheel->add<Button>();
        wheel->add<SteeringWheelControl>();
    });
    drive = vehicle->get<VehicleController>();
    VehicleSettings::of(engine).controllerType = ControllerType::Mobile;
    VehicleSettings::of(engine).mobileSteering = MobileSteering::SteeringWheel;
    gas->get<Button>()->setPressed(true);
    engine.input().setPointer({200, 410});  // the top of the wheel...
    wheel->get<Button>()->setPressed(true);
    // This frame lets the wheel be gripped at the top. Without it the pointer would first be seen
    // at the right, with no turn to measure.
    frames(1);
    engine.input().setPointer({290, 500});  // ...a quarter turn clockwise
    frames(1);
    seconds(4);
    EXPECT_GT(drive->speedKmh(), 10);
    EXPECT_GT(drive->steerAngle(), 10);
    EXPECT_GT(heading(), 20);
    gas->get<Button>()->setPressed(false);
    wheel->get<Button>()->setPressed(false);
    seconds(1);
    EXPECT_NEAR(drive->steerAngle(), 0, 1);  // the wheel sprang back, and the truck with it
}

TEST_F(VehicleTest, FrozenVehicleStandsUntilReleased) {
    build([&](Engine& e) {
        ground(e, 400);
        vehicle = &makeVehicle(e, "vehicle", Kind::Truck, {0, 0, 0}, {}, true);
    });
    drive = vehicle->get<VehicleController>();
    input(1, 1);
    seconds(3);
    // Compared exactly, since a kinematic body must not drift even a little while throttle and
    // steering are held.
    EXPECT_EQ(vehicle->position(), glm::vec3(0));
    EXPECT_EQ(drive->speedKmh(), 0);
    setKinematic(vehicle, false);
    seconds(3);
    // Distance in any direction, because full lock takes the truck round a curve and not along z.
    EXPECT_GT(glm::length(vehicle->position()), 3);
    setKinematic(vehicle, true);  // frozen mid-drive: stops dead, and drives on from rest
    const glm::vec3 held = vehicle->position();
    seconds(1);
    EXPECT_EQ(vehicle->position(), held);
    setKinematic(vehicle, false);
    // Three frames are too short to gain much speed, so a reading under 3 km/h shows that the
    // speed from before the freeze was not handed back.
    frames(3);
    EXPECT_LT(drive->speedKmh(), 3);
}

// Braking from speed with the pedal down: the anti-lock brakes stop shorter, and the vehicle
// still answers the steering; locked wheels slide straight on.
TEST_F(VehicleTest, AntiLockBrakesStopShorterAndStillSteer) {
    struct Run {
        float distance;
        float turned;
        bool acted;
    };
    // Each run builds its scene afresh and sets the assist on the new controller, so no run
    // inherits speed, place or settings from the one before.
    auto brakeFrom = [&](Kind kind, float kmh, bool abs, float steer) {
        scene(kind);
        drive->antiLockBraking = abs;
        timeTo(kmh);
        // Place and heading are taken after the run-up, so only the braking itself is measured.
        const glm::vec3 p0 = vehicle->position();
        const float h0 = heading();
        bool acted = false;
        input(0, steer, 1);
        // Gives up after 900 frames, 15 s, and counts a crawl below 0.5 km/h as stopped.
        for (int i = 0; i < 900 && drive->speedKmh() > 0.5f; ++i) {
            frames(1);
            acted = acted || drive->absActing();
        }
        // The distance is the straight line from start to stop, so for a run that turns it is a
        // little less than the path driven.
        return Run{glm::length(vehicle->position() - p0), heading() - h0, acted};
    };
    for (auto [kind, kmh] : {std::pair{Kind::Car, 90.f}, std::pair{Kind::Truck, 60.f}}) {
        SCOPED_TRACE(kmh);
        const Run locked = brakeFrom(kind, kmh, false, 0);
        const Run abs = brakeFrom(kind, kmh, true, 0);
        EXPECT_FALSE(locked.acted);
        EXPECT_TRUE(abs.acted);
        // With the next check this sets a band: if locked wheels take 50 m, the anti-lock run must
        // take between 30 and 45 m.
        EXPECT_LT(abs.distance, locked.distance * 0.9f);
        EXPECT_GT(abs.distance, locked.distance * 0.6f);  // no magic: still friction-limited

        const Run lockedSteer = brakeFrom(kind, kmh, false, 0.4f);
        const Run absSteer = brakeFrom(kind, kmh, true, 0.4f);
        EXPECT_LT(std::abs(lockedSteer.turned), 5);
        EXPECT_GT(absSteer.turned, 15);
        EXPECT_LT(absSteer.distance, lockedSteer.distance);
    }
}

// A lane change with the wheel yanked far past what the tyres hold (as in the sine-with-dwell
// test): without stability control the car's tail comes round; with it, the yaw dies away and the
// car runs on straight.
TEST_F(VehicleTest, StabilityControlDampsTheYawOfALaneChange) {
    struct Run {
        float yawAfter;  // rad/s, 0.6 s after the wheel is centred
        float headingEnd;
        float kmhEnd;
        bool acted;
    };
    auto laneChange = [&](bool esp) {
        // Raised so that the steering may ask for much more than the tyres can hold; the test
        // needs that excess to make the tail come round.
        scene(Kind::Car, [](VehicleTuning& t) { t.steerGripMargin = 3; });
        drive->stabilityControl = esp;
        timeTo(100);
        const float h0 = heading();
        bool acted = false;
        auto hold = [&](float steer, double s) {
            // A light throttle stays on throughout, so the car keeps its speed up while it is
            // steered.
            input(0.3f, steer);
            for (int i = 0; i < s * 60; ++i) {
                frames(1);
                acted = acted || drive->espActing();
            }
        };
        // Right for 48 frames, left for 48, then centred for 36. The yaw rate is read at that
        // point, and the heading only after two more seconds, when the car has had time to settle
        // or spin.
        hold(1, 0.8);
        hold(-1, 0.8);
        hold(0, 0.6);
        const float after = yawRate();
        hold(0, 2);
        return Run{after, heading() - h0, drive->speedKmh(), acted};
    };
    const Run off = laneChange(false);
    const Run on = laneChange(true);
    EXPECT_FALSE(off.acted);
    EXPECT_TRUE(on.acted);
    EXPECT_GT(std::abs(off.yawAfter), 0.5f);
    // Relative to the uncontrolled run: if that one still yaws at 1 rad/s, this one must be below
    // 0.35.
    EXPECT_LT(std::abs(on.yawAfter), 0.35f * std::abs(off.yawAfter));
    EXPECT_LT(std::abs(on.headingEnd), 10);
    EXPECT_GT(on.kmhEnd, 60);
    // The remainder folds the angle into -180 to 180, so a car that ends 350 degrees round counts
    // as 10 off straight, not as far off.
    EXPECT_GT(std::abs(std::remainder(off.headingEnd, 360.f)), 45);
}

// Full throttle from a standstill: the car's rear wheels spin up unless traction control takes
// the torque back; it gets away no slower for it.
TEST_F(VehicleTest, TractionControlLimitsWheelSpin) {
    struct Run {
        float meanSlip;
        float distance;
        bool acted;
    };
    auto launch = [&](Kind kind, bool tcs, float grip) {
        scene(kind, [&](VehicleTuning& t) {
            // Scaled before grip is overwritten, because the ratio needs the old value. With a
            // grip of 1.0 and a slide grip of 0.8, asking for 0.5 gives a slide grip of 0.4.
            t.slideGrip *= grip / t.grip;
            t.grip = grip;
        });
        drive->tractionControl = tcs;
        const glm::vec3 p0 = vehicle->position();
        input(1);
        float slip = 0;
        int samples = 0;
        bool acted = false;
        for (int i = 0; i < 180; ++i) {
            frames(1);
            acted = acted || drive->tcsActing();
            // Only driven wheels count. A tuning without a wheel list has no driven flags to ask,
            // so wheels 2 and up, the rear pair, are taken. Negative slip, as under braking,
            // counts as 0 but still adds a sample to the mean.
            for (int w = 0; w < drive->wheelCount(); ++w)
                if (drive->tuning.wheels.empty() ? w >= 2 : drive->tuning.wheels[w].driven)
                    slip += std::max(0.f, drive->wheel(w).slip), ++samples;
        }
        return Run{slip / samples, glm::length(vehicle->position() - p0), acted};
    };
    // The car on dry road; the loaded truck on a wet one.
    for (auto [kind, grip] : {std::pair{Kind::Car, 1.05f}, std::pair{Kind::Truck, 0.5f}}) {
        SCOPED_TRACE(grip);
        const Run spin = launch(kind, false, grip);
        const Run held = launch(kind, true, grip);
        EXPECT_GT(spin.meanSlip, 2);
        EXPECT_FALSE(spin.acted);
        EXPECT_TRUE(held.acted);
        EXPECT_LT(held.meanSlip, spin.meanSlip * 0.4f);
        // Holding the wheels back may cost at most 5 % of the distance covered in the same 3 s.
        EXPECT_GT(held.distance, spin.distance * 0.95f);
    }
}

TEST_F(VehicleTest, HardKnocksDamageAndRepairRestores) {
    build([&](Engine& e) {
        ground(e, 400);
        vehicle = &makeVehicle(e, "vehicle", Kind::Truck);
        staticBox(e, "wall", {0, 2, 40}, {20, 4, 1});
    });
    drive = vehicle->get<VehicleController>();
    seconds(0.5);
    // A gentle start comes before the crash, so damage from settling on the springs or from plain
    // driving would show up here.
    input(0.5f);
    seconds(1);
    EXPECT_EQ(drive->damage(), 0);  // rolling about does no harm
    input(1);
    seconds(8);
    // The wall's near face is at 39.5 and the truck's nose is 3.75 ahead of its origin, so it
    // should stop near 35.75; 37 leaves some slack.
    EXPECT_LT(vehicle->position().z, 37);  // stopped by the wall
    EXPECT_GT(drive->damage(), 0.05f);
    drive->repair();
    EXPECT_EQ(drive->damage(), 0);
}

TEST_F(VehicleTest, WheelVisualsSteerSpinAndRideWithTheVehicle) {
    Object* wheel = nullptr;
    build([&](Engine& e) {
        ground(e, 400);
        VehicleTuning t = VehicleTuning::truck();
        t.wheels = VehicleTuning::fourWheels(1.2f, 2.4f, -2.4f, 0.5f);
        vehicle = &makeVehicle(e, "vehicle", Kind::Truck, {}, t);
        wheel = &e.world().create("wheel[0]", vehicle);
        // The place fourWheels gives wheel 0: 1.2 to the left, 2.4 ahead and one radius, 0.5,
        // above the ground.
        wheel->setLocalPosition({-1.2f, 0.5f, 2.4f});
        wheel->setLocalEuler({0, 0, 90});  // a cylinder laid on its side
        // Set only now because the wheel is a child of the vehicle, which has to exist first.
        vehicle->get<VehicleController>()->tuning.wheels[0].visual = wheel;
    });
    drive = vehicle->get<VehicleController>();
    seconds(0.5);
    EXPECT_NEAR(glm::distance(wheel->localPosition(), glm::vec3(-1.2f, 0.5f, 2.4f)), 0, 0.03f);
    input(0.5f, 1);
    seconds(0.3);
    const glm::quat before = wheel->localRotation();
    seconds(0.1);
    // For unit quaternions this is the cosine of half the angle between them, so below 0.9999
    // means a turn of more than about 1.6 degrees. The absolute value is needed as q and -q are
    // the same rotation.
    EXPECT_LT(std::abs(glm::dot(before, wheel->localRotation())), 0.9999f);  // spinning
    const glm::vec3 axle = wheel->localRotation() * glm::vec3(0, 1, 0);      // the cylinder's axis
    EXPECT_NEAR(std::abs(axle.y), 0, 0.05f);                                 // still on its side
    // The axle starts along x, so its z part is the sine of the steering angle: above 0.4 means
    // more than about 23 degrees.
    EXPECT_GT(std::abs(axle.z), 0.4f);                                       // turned with the steering
}

// A parked (frozen) vehicle's wheels stand as they were posed, yet a wheel knocked out of place
// is posed again, and the wheels go wherever the vehicle is put.
TEST_F(VehicleTest, ParkedWheelVisualsHoldAndFollowTheVehicle) {
    Object* wheel = nullptr;
    build([&](Engine& e) {
        ground(e, 400);
        VehicleTuning t = VehicleTuning::truck();
        t.wheels = VehicleTuning::fourWheels(1.2f, 2.4f, -2.4f, 0.5f);
        vehicle = &makeVehicle(e, "vehicle", Kind::Truck, {}, t, true);
        wheel = &e.world().create("wheel[0]", vehicle);
        wheel->setLocalPosition({-1.2f, 0.5f, 2.4f});
        vehicle->get<VehicleController>()->tuning.wheels[0].visual = wheel;
    });
    seconds(0.5);
    const glm::vec3 posed = wheel->localPosition();
    const glm::quat turned = wheel->localRotation();
    seconds(0.5);
    // Exact equality: a parked wheel must not creep by rounding, however many frames pass.
    EXPECT_EQ(wheel->localPosition(), posed);
    EXPECT_EQ(wheel->localRotation(), turned);

    wheel->setLocalPosition({5, 5, 5});
    wheel->setLocalRotation(glm::angleAxis(1.f, glm::vec3(0, 0, 1)));
    frames(1);
    EXPECT_EQ(wheel->localPosition(), posed) << "knocked out of place: posed again";
    EXPECT_EQ(wheel->localRotation(), turned);

    // Moved and turned at once, so a wheel that followed only the position would end up in the
    // wrong place.
    vehicle->setPosition({30, 0, 10});
    vehicle->setEuler({0, 90, 0});
    frames(1);
    EXPECT_NEAR(glm::distance(wheel->position(), glm::vec3(vehicle->worldMatrix() * glm::vec4(posed, 1))), 0, 1e-3f);
}

TEST(VehicleReplay, SameInputScriptReplaysIdentically) {
    auto run = [] {
        Engine engine;
        PhysicsWorld::install(engine);
        Object* v = nullptr;
        engine.addScene("s", [&](Engine& e) {
            PhysicsTest::ground(e, 400);
            PhysicsTest::staticBox(e, "kerb", {3, 0.1f, 20}, {2, 0.2f, 4});
            v = &makeVehicle(e, "vehicle", Kind::Car, {}, VehicleTuning::car());
        });
        engine.loadSceneNow(0);
        Input& in = engine.input();
        for (int f = 0; f < 360; ++f) {
            // Inputs are tied to frame numbers, not to time, so both runs get them at the same
            // step.
            if (f == 30) in.setAxis("Vertical", 1), in.setAxis("Horizontal", 0.3f);
            if (f == 200) in.setAxis("Vertical", 0.2f), in.setAxis("Horizontal", -1), in.setAxis("Brake", 0.5f);
            engine.frame(1.0 / 60);
        }
        return std::pair(v->position(), v->rotation());
    };
    const auto a = run();
    const auto b = run();
    // Comes first because two cars that never moved would also match exactly.
    EXPECT_GT(glm::length(a.first), 10);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST(VehicleWithoutPhysics, IsHarmless) {
    // No PhysicsWorld is installed here. The controller still becomes the active one, but it has
    // no wheels and its speed stays 0 with the throttle down.
    Engine engine;
    engine.addScene("s", [](Engine& e) {
        Object& v = e.world().create("vehicle");
        v.add<RigidBody>(RigidBody::Type::Kinematic, 9000);
        v.add<VehicleController>();
    });
    engine.loadSceneNow(0);
    engine.input().setAxis("Vertical", 1);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    auto* c = engine.world().findAny("vehicle")->get<VehicleController>();
    EXPECT_EQ(VehicleController::active(engine), c);
    EXPECT_EQ(c->speedKmh(), 0);
    EXPECT_EQ(c->wheelCount(), 0);
}

}  // namespace
}  // namespace cs::test
