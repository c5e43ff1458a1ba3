#include "scenes/vehicle_kit.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "scenes/scene_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

void equipVehicle(Engine& e, Object& vehicle, const VehicleShape& shape, const MaterialPtr& wheelMaterial) {
    auto& body = vehicle.add<RigidBody>(RigidBody::Type::Kinematic, shape.mass);
    body.setNeverSleep(true);
    auto& chassis = vehicle.add<BoxCollider>(glm::vec3(shape.width, shape.height, shape.length));
    chassis.center = {0, shape.clearance + shape.height / 2, 0};
    vehicle.add<VehicleController>();
    const float axle = shape.length / 2 - 1.3f;
    for (int w = 0; w < 4; ++w)
        kit::solid(e, kit::indexed(vehicle.name() + "_wheel", w), &vehicle, Shape::Cylinder,
                   {w % 2 ? shape.width / 2 : -shape.width / 2, shape.wheelRadius, w < 2 ? axle : -axle},
                   {shape.wheelRadius * 2, 0.45f, shape.wheelRadius * 2}, wheelMaterial)
            .setLocalEuler({0, 0, 90});
}

}  // namespace cs::scenes
