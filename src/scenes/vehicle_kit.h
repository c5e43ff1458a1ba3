#pragma once
// Drivable vehicles for scene builders: the physics body, chassis collider, wheels and the
// vehicle controller, sized by a shape. Vehicles start frozen (kinematic) and stand still
// until the game releases them.
#include "engine/engine.h"
#include "engine/visual.h"
#include "game/actors/dashboard.h"

namespace cs::scenes {

struct VehicleShape {
    float width;
    float length;
    float height;     // of the chassis box
    float clearance;  // from the ground to the chassis' underside at rest
    float mass;       // kg
    float wheelRadius;

    static VehicleShape garbageTruck() { return {2.5f, 7.5f, 2.6f, 0.6f, 7000, 0.55f}; }
    static VehicleShape bigGarbageTruck() { return {2.6f, 8.2f, 2.8f, 0.6f, 9000, 0.6f}; }
    static VehicleShape cargoTruck() { return {2.4f, 7.0f, 1.6f, 0.6f, 4500, 0.5f}; }
};

void equipVehicle(Engine& e, Object& vehicle, const VehicleShape& shape, const MaterialPtr& wheelMaterial);

// The driver's gauges at the bottom middle of a driving scene's canvas (between the steering
// controls and the pedals): speed with its unit, the gear, and the assist lamps above them.
// The Dashboard that runs them sits on `owner`, an object always shown while the scene plays.
Dashboard& addDashboard(Engine& e, Object& canvas, Object& owner);

}  // namespace cs::scenes
