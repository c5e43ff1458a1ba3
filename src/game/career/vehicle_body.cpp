/*
 * Moves a vehicle between physics and game control by switching its body to and from kinematic,
 * and casts the sensors' rays. brakeToStop reads the speed, freezes the body and passes the speed
 * and the room to the vehicle's HandOverStop, whose update then moves the object itself until its
 * time runs out.
 */
#include "game/career/vehicle_body.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "services/vehicle_controller.h"

namespace cs {

void freeze(const Ref<Object>& vehicle) { setKinematic(vehicle, true); }

void release(const Ref<Object>& vehicle) { setKinematic(vehicle, false); }

void brakeToStop(const Ref<Object>& vehicle, float room) {
    Object* v = vehicle.get();
    if (!v) return;
    const RigidBody* body = v->get<RigidBody>();
    // Must be read before freeze(): once the body is kinematic this test gives zero, and the
    // vehicle would stop dead.
    const glm::vec3 velocity = body && !body->isKinematic() ? body->velocity() : glm::vec3(0);
    freeze(vehicle);
    if (auto* stop = v->get<HandOverStop>()) stop->begin(glm::vec3(velocity.x, 0, velocity.z), room);
}

void HandOverStop::begin(glm::vec3 velocity, float room) {
    // At 10 m/s with 3 m of room the time is min(1, 2 * 3 / 10) = 0.6 s; with 8 m it is capped at
    // kSeconds.
    const float speed = glm::length(velocity);
    start_ = object().position();
    velocity_ = velocity;
    // Slowing evenly covers half the starting speed times the time.
    duration_ = speed > 0.05f ? std::min(kSeconds, 2 * std::max(room, 0.f) / speed) : 0.f;
    elapsed_ = 0;
    sound.with([](AudioSource& s) { s.play(); });
    setActive(notice, true);
    // Drops a hideNotice still pending from an earlier begin(), which would hide this notice too
    // soon.
    cancelInvokes();
    invoke(&HandOverStop::hideNotice, noticeSeconds);
}

void HandOverStop::update() {
    if (!stopping()) return;
    const RigidBody* body = object().get<RigidBody>();
    // Released (or never frozen): the physics has it again.
    if (!body || !body->isKinematic()) {
        // Ends the stop for good, so a later freeze does not resume the old slide.
        duration_ = elapsed_ = 0;
        return;
    }
    elapsed_ = std::min(elapsed_ + engine().clock().deltaTime(), duration_);
    const float t = elapsed_;
    // Since stopping() passed, duration_ is above zero here. At 10 m/s over 0.6 s, t = 0.3 gives
    // 2.25 m and t = 0.6 the full 3 m.
    object().setPosition(start_ + velocity_ * (t - t * t / (2 * duration_)));
}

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
    // A sensor usually sits inside its vehicle's colliders, so the nearest ancestor with a body is
    // skipped, or the sensor itself if there is none.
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
