#include "game/career/vehicle_body.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "services/vehicle_controller.h"

namespace cs {

void freeze(const Ref<Object>& vehicle) { setKinematic(vehicle, true); }

void release(const Ref<Object>& vehicle) { setKinematic(vehicle, false); }

void setControllable(const Ref<Object>& vehicle, bool on) {
    if (auto* c = componentOf<VehicleController>(vehicle)) c->canControl = on;
}

void teleport(Object& vehicle, glm::vec3 position, glm::quat rotation) {
    vehicle.setPosition(position);
    vehicle.setRotation(rotation);
    if (auto* body = vehicle.get<RigidBody>()) {
        body->setVelocity(glm::vec3(0));
        body->setAngularVelocity(glm::vec3(0));
    }
}

void placeVehicle(const Ref<Object>& vehicle, const Ref<Object>& pose) {
    Object* v = vehicle.get();
    Object* p = pose.get();
    if (v && p) teleport(*v, p->position(), p->rotation());
}

Object* castRay(const Object& sensor, glm::vec3 direction, float reach) {
    const PhysicsWorld* world = PhysicsWorld::of(sensor.engine());
    if (!world) return nullptr;
    const Object* mount = &sensor;
    while (mount && !mount->get<RigidBody>()) mount = mount->parent();
    QueryFilter filter;
    filter.ignore = mount ? mount : &sensor;
    auto hit = world->raycast(sensor.position(), direction, reach, filter);
    return hit ? hit->object : nullptr;
}

void disableBoxCollider(Object& o) {
    if (auto* c = o.get<BoxCollider>()) c->setEnabled(false);
}

Object* activePlayerVehicle(Engine& engine) {
    VehicleController* c = VehicleController::active(engine);
    return c ? &c->object() : nullptr;
}

void repairPlayerVehicle(Engine& engine) {
    if (VehicleController* c = VehicleController::active(engine)) c->repair();
}

}  // namespace cs
