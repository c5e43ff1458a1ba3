#pragma once
// The vehicle controller as the game sees it: global settings shared by every vehicle, and a
// per-vehicle component with its driving assists. The physics-backed implementation lives
// beside this header.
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
};

// What the game switches on a vehicle. The physics-backed controller derives from this (or
// fills it in) and makes the assists really act.
class VehicleController : public Component {
public:
    bool antiLockBraking = false;  // ABS
    bool stabilityControl = false;  // ESP
    bool tractionControl = false;  // TCS
    // Off: the vehicle takes no driving input and holds its brakes.
    bool canControl = true;
};

}  // namespace cs
