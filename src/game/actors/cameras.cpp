/*
 * Moves camera objects in three separate ways. One turns to its target and closes part of the way
 * to an offset from it; one draws in when a sphere cast from a reference object meets a body; one
 * blends between its resting view and a partner's. The last two record their resting local place
 * first and work from it afterwards.
 */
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
    // The offset is in world axes and doesn't turn with the target. At 0.125, a gap of 8 m shrinks
    // to 7 in one step.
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
    // A step of 0.02 s covers 0.3 of the way; the clamp stops long steps from overshooting.
    const float f = std::clamp(engine().clock().deltaTime() * 15.f, 0.f, 1.f);
    object().setLocalPosition(object().localPosition() + (desired - object().localPosition()) * f);
}

void CameraBlend::onEnable() {
    Object& cam = object();
    // Taken once: at later showings the camera stands wherever the last blend left it.
    if (!haveHome_) {
        homePosition_ = cam.localPosition();
        homeRotation_ = cam.localRotation();
        haveHome_ = true;
    }
    elapsed_ = 0;
    const Object* from = partner.get();
    fromPosition_ = from ? from->position() : cam.position();
    fromRotation_ = from ? from->rotation() : cam.rotation();
    lateUpdate();
}

void CameraBlend::lateUpdate() {
    Object& cam = object();
    const float blend = std::max(blendSeconds, 1e-3f);
    const float dt = engine().clock().deltaTime();
    // Counted after placing, so the first frame shown is exactly the partner's view.
    const float t = elapsed_;
    elapsed_ += dt;
    const glm::mat4 parent = cam.parent() ? cam.parent()->worldMatrix() : glm::mat4(1);
    const glm::quat parentRot = cam.parent() ? cam.parent()->rotation() : glm::quat(1, 0, 0, 0);
    // Home is local, so it is carried through the parent anew each frame and follows it.
    glm::vec3 pos = glm::vec3(parent * glm::vec4(homePosition_, 1));
    glm::quat rot = parentRot * homeRotation_;
    auto ease = [](float x) { return glm::smoothstep(0.f, 1.f, glm::clamp(x, 0.f, 1.f)); };
    const float in = ease(t / blend);
    pos = glm::mix(fromPosition_, pos, in);
    rot = glm::slerp(fromRotation_, rot, in);
    // Blending back aims at the partner's present view, not the one stored in onEnable. With
    // returnAt 5 and blendSeconds 1.2, it is halfway at 5.6 s.
    if (const Object* back = partner.get(); back && returnAt >= 0 && t > returnAt) {
        const float out = ease((t - returnAt) / blend);
        pos = glm::mix(pos, back->position(), out);
        rot = glm::slerp(rot, back->rotation(), out);
    }
    cam.setPosition(pos);
    cam.setRotation(rot);
}

}  // namespace cs
