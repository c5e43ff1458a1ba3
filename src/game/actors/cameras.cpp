#include "game/actors/cameras.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "game/actors/look.h"

namespace cs {

void camera_follow::fixedUpdate() {
    Object* t = target.get();
    if (!t) return;
    Object& cam = object();
    const glm::vec3 targetAt = t->position();
    // Looks from where it was before this step's move.
    cam.setRotation(lookRotation(targetAt - cam.position()));
    const glm::vec3 goal = targetAt + offset;
    cam.setPosition(cam.position() + (goal - cam.position()) * std::clamp(smoot_speed, 0.f, 1.f));
}

void SC_CameraCollision::onStart() {
    defaultPos = object().localPosition();
    const float len = glm::length(defaultPos);
    directionNormalized = len > 0 ? defaultPos / len : glm::vec3(0);
    parentTransform = object().parent();
    defaultDistance = len;
}

void SC_CameraCollision::fixedUpdate() {
    Object* ref = referenceTransform.get();
    if (!ref) return;
    glm::vec3 desired = defaultPos;
    const glm::vec3 from = ref->position();
    const glm::vec3 defaultWorld =
        parentTransform ? glm::vec3(parentTransform.get()->worldMatrix() * glm::vec4(defaultPos, 1)) : defaultPos;
    if (const PhysicsWorld* world = PhysicsWorld::of(engine())) {
        if (auto hit = world->sphereCast(from, collisionOffset, defaultWorld - from, defaultDistance))
            desired = directionNormalized * (hit->distance - collisionOffset);
    }
    const float f = std::clamp(engine().clock().deltaTime() * 15.f, 0.f, 1.f);
    object().setLocalPosition(object().localPosition() + (desired - object().localPosition()) * f);
}

}  // namespace cs
