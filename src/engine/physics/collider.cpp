/*
 * Ties collider components to Bullet: enabling one hands it to the engine's physics world, if
 * there is one, and disabling or destroying it takes it out again. The world calls makeShape()
 * with the object's world scale as the collider enters, and refresh() goes the same way to pick up
 * changed settings.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace cs {

namespace {
// Bullet's shapes need some thickness; a flat marker still makes a thin slab.
constexpr float kMinExtent = 1e-3f;
}  // namespace

Collider::Collider() : state_(std::make_unique<physics::ColliderState>()) {}

Collider::~Collider() {
    if (state_->world) state_->world->disable(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->state().enable(*this);
}

void Collider::onDisable() {
    if (state_->world) state_->world->disable(*this);
}

RigidBody* Collider::attachedBody() const { return state_->attachedTo; }

bool Collider::inWorld() const { return state_->live && (state_->attachedTo || state_->standalone); }

void Collider::refresh() {
    if (state_->world) state_->world->refresh(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(glm::vec3 scale) const {
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(kMinExtent));
    return std::make_unique<btBoxShape>(physics::toBt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(glm::vec3 scale) const {
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(radius * s, kMinExtent));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(glm::vec3 scale) const {
    const float r = std::max(radius * std::max(std::abs(scale.x), std::abs(scale.z)), kMinExtent);
    const float h = height * std::abs(scale.y);
    // Bullet's capsule height leaves out the caps: radius 0.5 and height 2 at scale 1 give a
    // middle part of 1, and a height under twice the radius gives a sphere.
    return std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2 * r));
}

}  // namespace cs
