#pragma once
// The vehicle controller: trucks and cars on Bullet's raycast vehicle, with global settings shared
// by every vehicle and per-vehicle driving assists.
//
// Building a vehicle (scene builder): an object with a RigidBody (dynamic or kinematic; its mass
// is the vehicle's), solid colliders for the chassis on it or below it, and a VehicleController.
// The object's origin is at ground level under the middle of the vehicle; +z is forward, +x right.
//
//     Object& truck = world.create("vehicle[0]");
//     truck.add<RigidBody>(RigidBody::Type::Kinematic, 9000).setCenterOfMass({0, 0.7f, 0});
//     truck.add<BoxCollider>(glm::vec3(2.4f, 2.4f, 7)).center = {0, 1.8f, 0};
//     auto& drive = truck.add<VehicleController>(VehicleTuning::truck());
//     drive.tuning.wheels = VehicleTuning::fourWheels(1.2f, 2.4f, -2.4f, 0.55f);  // optional
//     drive.tuning.wheels[0].visual = &frontLeftWheelObject;                        // optional
//
// Without wheels in the tuning, four wheels of `wheelRadius` stand under the corners of the chassis
// colliders. The tuning is read when the vehicle enters the world (shown with its body in the world).
// The controller keeps its body awake and takes over its damping: drag and rolling resistance are
// the vehicle's own. The presets are made for bodies of about their mass.
//
// Driving: only the active player vehicle reads input, and only while `canControl`:
//   axis "Vertical"    > 0 throttle; < 0 brakes while rolling forward, then reverses
//   axis "Horizontal"  steering, -1 left .. +1 right (speed-sensitive lock)
//   axis "Brake", button "Jump", key "Space"   service brake
//   axis "Handbrake"   handbrake on the rear wheels
// Every other vehicle, and the active one while `canControl` is false, holds its brakes and takes
// no throttle or steering. A frozen (kinematic) vehicle stands still; released, it drives on.
//
// Assists, each per vehicle and acting in the physics:
//   ABS  keeps a braked wheel below the lock point, so the vehicle stops shorter and still steers
//   ESP  brakes single wheels against a yaw rate the steering does not ask for (skids, spins)
//   TCS  takes engine torque back from a driven wheel that spins
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"

namespace cs {

enum class ControllerType { Keyboard, Mobile, Gamepad };
// Numbered as the game's steering setting stores them.
enum class MobileSteering { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };
enum class SpeedUnit { Kmh = 0, Mph = 1 };

// Global settings of every vehicle controller; owned by the engine (ensureService).
struct VehicleSettings {
    ControllerType controllerType = ControllerType::Keyboard;
    MobileSteering mobileSteering = MobileSteering::TouchScreen;
    SpeedUnit speedUnit = SpeedUnit::Kmh;

    static VehicleSettings& of(Engine& e) { return e.ensureService<VehicleSettings>(); }
    // Keys and on-screen buttons steer all or nothing, so the wheel turns at the steering rate;
    // a wheel, stick or tilt already gives an angle and is followed closely.
    bool analogSteering() const {
        if (controllerType == ControllerType::Gamepad) return true;
        return controllerType == ControllerType::Mobile && mobileSteering != MobileSteering::TouchScreen;
    }
    // Speed in the chosen unit.
    float fromKmh(float kmh) const { return speedUnit == SpeedUnit::Mph ? kmh * 0.621371f : kmh; }
    const char* unitName() const { return speedUnit == SpeedUnit::Mph ? "mph" : "km/h"; }
};

struct WheelSpec {
    glm::vec3 position{0};  // wheel centre at rest on flat ground, in the vehicle's frame
    float radius = 0.5f;
    bool steered = false;
    bool driven = false;
    bool handbrake = false;
    Ref<Object> visual;  // turned, spun and lifted with the wheel (optional)
};

struct VehicleTuning {
    std::vector<WheelSpec> wheels;  // empty: four wheels under the chassis' corners
    float wheelRadius = 0.5f;       // of those four

    // Suspension. Stiffness is per kilogram of vehicle, so a heavier load sits no lower.
    float suspensionTravel = 0.25f;  // m, up from the rest position
    float suspensionStiffness = 25;
    float suspensionDamping = 0.35f;  // fraction of critical
    float rollInfluence = 0.15f;      // 1: tyre forces roll the body fully; less keeps it flatter

    // Tyres: friction while gripping and while sliding (a locked or spinning wheel).
    float grip = 1.0f;
    float slideGrip = 0.7f;
    float peakSlipAngle = 6;  // degrees: cornering force is greatest there
    float wheelInertia = 12;  // kg m^2 per wheel, drivetrain share included

    // Engine and automatic gearbox.
    float maxTorque = 1200;                                                                             // N m
    std::vector<glm::vec2> torqueCurve{{700, 0.7f}, {1100, 1}, {1700, 1}, {2300, 0.8f}, {2600, 0.6f}};  // rpm, share
    float idleRpm = 700;
    float maxRpm = 2600;
    float shiftUpRpm = 2200;
    float shiftDownRpm = 1100;
    std::vector<float> gears{5.0f, 3.2f, 2.1f, 1.45f, 1.0f, 0.8f};
    float reverseGear = 5.0f;
    float finalDrive = 4.0f;
    float drivetrainEfficiency = 0.85f;
    float engineBraking = 0.08f;  // share of maxTorque held back at maxRpm with the throttle off
    float shiftTime = 0.35f;      // s without drive while changing gear
    float topSpeed = 90;          // km/h
    float reverseTopSpeed = 18;   // km/h

    // Brakes, per wheel.
    float brakeTorque = 14000;  // N m on a front wheel at full pedal
    float rearBrakeBalance = 0.8f;
    float handbrakeTorque = 20000;

    // Steering. The lock shrinks with speed to what the tyres can hold in a turn, times the margin.
    float maxSteerAngle = 38;  // degrees, at low speed
    float steerGripMargin = 1.0f;
    float steerRate = 110;        // degrees per second, keys and buttons
    float analogSteerRate = 320;  // degrees per second, wheel, stick and tilt

    // Air drag (0.5 rho Cd A, N per (m/s)^2) and rolling resistance (share of the load).
    float drag = 3.8f;
    float rollingResistance = 0.012f;

    // A loaded garbage truck, about 9 t: slow to speed, sure-footed, long to stop.
    static VehicleTuning truck();
    // A light car, about 1.3 t, rear-wheel drive: quick, and it spins its wheels and tail.
    static VehicleTuning car();
    // Two steered front wheels at frontZ, two driven rear wheels with the handbrake at rearZ.
    static std::vector<WheelSpec> fourWheels(float halfTrack, float frontZ, float rearZ, float radius);
};

class VehicleController : public Component {
public:
    explicit VehicleController(VehicleTuning tuning = VehicleTuning::truck());
    ~VehicleController() override;

    // The game's switches, read every physics step.
    bool antiLockBraking = false;   // ABS
    bool stabilityControl = false;  // ESP
    bool tractionControl = false;   // TCS
    // Off: the vehicle takes no driving input and holds its brakes.
    bool canControl = true;

    VehicleTuning tuning;

    // The vehicle the player drives: the one last made active, else the one shown most recently.
    static VehicleController* active(Engine& engine);
    void makeActive();
    bool isActive() const;

    // Speed along the vehicle's heading (negative backing up), and in the settings' unit (always
    // positive), with the top speed in that unit.
    float speedKmh() const;
    float speed() const;
    float topSpeed() const;
    int gear() const;  // -1 reverse, 1.. forward
    float rpm() const;
    float steerAngle() const;  // degrees, + right

    // Hard knocks cost engine power; repair() makes the vehicle as new.
    float damage() const;  // 0..1
    void repair();

    struct WheelTelemetry {
        bool grounded = false;
        float load = 0;             // N
        float angularVelocity = 0;  // rad/s, + rolling forward
        float slip = 0;             // m/s: tyre surface speed minus ground speed (+ spinning, - skidding)
        float lateralSpeed = 0;     // m/s sideways at the contact
    };
    int wheelCount() const;
    WheelTelemetry wheel(int i) const;
    // Whether an assist held back brake or drive in the last step.
    bool absActing() const;
    bool espActing() const;
    bool tcsActing() const;

    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onCollisionEnter(const Collision& c) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace cs
