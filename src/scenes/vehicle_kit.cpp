#include "scenes/vehicle_kit.h"

#include "game/core/audio_clips.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/actors/engine_sound.h"
#include "scenes/scene_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

void equipVehicle(Engine& e, Object& vehicle, const VehicleShape& shape, const MaterialPtr& wheelMaterial) {
    auto& body = vehicle.add<RigidBody>(RigidBody::Type::Kinematic, shape.mass);
    // Low, so the truck stays on its wheels through the city's corners.
    body.setCenterOfMass({0, shape.clearance + 0.2f, 0});
    auto& chassis = vehicle.add<BoxCollider>(glm::vec3(shape.width, shape.height, shape.length));
    chassis.center = {0, shape.clearance + shape.height / 2, 0};

    VehicleTuning tuning = VehicleTuning::truck();
    const float halfTrack = shape.width / 2 - 0.2f;
    const float front = shape.length / 2 - 1.3f, rear = -(shape.length / 2 - 1.5f);
    tuning.wheels = VehicleTuning::fourWheels(halfTrack, front, rear, shape.wheelRadius);
    for (std::size_t w = 0; w < tuning.wheels.size(); ++w) {
        Object& hub = kit::group(e, kit::indexed(vehicle.name() + "_wheel", static_cast<int>(w)), &vehicle,
                                 tuning.wheels[w].position);
        kit::solid(e, hub.name() + "_tyre", &hub, Shape::Cylinder, {0, 0, 0},
                   {shape.wheelRadius * 2, 0.45f, shape.wheelRadius * 2}, wheelMaterial)
            .setLocalEuler({0, 0, 90});
        tuning.wheels[w].visual = &hub;
    }
    vehicle.add<VehicleController>(std::move(tuning));

    auto& hum = vehicle.add<AudioSource>();
    hum.clip = clips::kEngineHum;
    hum.loop = true;
    hum.volume = 0.35f;
    vehicle.add<EngineSound>().source = &hum;
}

}  // namespace cs::scenes
