/*
 * Holds a body's settings in its own fields and passes changes on to the Bullet body, so they can
 * be set before it joins a world and last after it leaves. The setters reach the world through
 * state_->world and skip that step while it is null. Velocities and impulses need a body that is
 * in the world, whereas forces and glide targets are just stored in state_ here.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace cs {

using physics::toBt;
using physics::toGlm;

RigidBody::RigidBody(Type type, float mass)
    : type_(type), mass_(std::max(mass, 1e-3f)), state_(std::make_unique<physics::BodyState>()) {}

RigidBody::~RigidBody() {
    if (state_->world) state_->world->disable(*this, false);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->state().enable(*this);
}

void RigidBody::onDisable() {
    if (state_->world) state_->world->disable(*this, true);
}

void RigidBody::setType(Type t) {
    if (t == type_) return;
    type_ = t;
    if (state_->world) state_->world->applyBodySettings(*this, true);
}

void RigidBody::setKinematic(bool kinematic) {
    if (type_ == Type::Static) return;
    setType(kinematic ? Type::Kinematic : Type::Dynamic);
}

void RigidBody::setMass(float kg) {
    mass_ = std::max(kg, 1e-3f);
    if (state_->world) state_->world->applyBodySettings(*this, false);
}

void RigidBody::setCenterOfMass(glm::vec3 local) {
    centerOfMass_ = local;
    // The compound's origin is the centre of mass, so a new centre shifts every collider's place
    // within it, which a changed setting on the Bullet body could not do.
    if (state_->world && state_->live) state_->world->rebuild(*this);
}

glm::vec3 RigidBody::velocity() const { return inWorld() ? toGlm(state_->rb->getLinearVelocity()) : glm::vec3(0); }

void RigidBody::setVelocity(glm::vec3 v) {
    if (!inWorld() || type_ != Type::Dynamic) return;
    state_->rb->setLinearVelocity(toBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, and one asleep is not moved by the
    // step.
    state_->rb->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const {
    return inWorld() ? toGlm(state_->rb->getAngularVelocity()) : glm::vec3(0);
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (!inWorld() || type_ != Type::Dynamic) return;
    state_->rb->setAngularVelocity(toBt(w));
    state_->rb->activate(true);
}

glm::vec3 RigidBody::velocityAt(glm::vec3 p) const {
    if (!inWorld()) return glm::vec3(0);
    const btRigidBody& rb = *state_->rb;
    // Bullet wants the point as an offset from the centre of mass, in world axes, and returns
    // linear + angular x offset. Spinning at 2 rad/s about y, a point 3 m along x gains (0, 0,
    // -6).
    return toGlm(rb.getVelocityInLocalPoint(toBt(p) - rb.getCenterOfMassPosition()));
}

void RigidBody::addForce(glm::vec3 f) { state_->force += f; }
void RigidBody::addTorque(glm::vec3 t) { state_->torque += t; }

void RigidBody::addImpulse(glm::vec3 impulse) {
    if (!inWorld() || type_ != Type::Dynamic) return;
    state_->rb->applyCentralImpulse(toBt(impulse));
    state_->rb->activate(true);
}

void RigidBody::addImpulseAt(glm::vec3 impulse, glm::vec3 p) {
    if (!inWorld() || type_ != Type::Dynamic) return;
    btRigidBody& rb = *state_->rb;
    rb.applyImpulse(toBt(impulse), toBt(p) - rb.getCenterOfMassPosition());
    rb.activate(true);
}

void RigidBody::movePosition(glm::vec3 position, glm::quat rotation) {
    if (type_ != Type::Kinematic) return;
    const glm::quat q = glm::normalize(rotation);
    // glideTo is the pose of the centre of mass, not of the object: with scale 2, a centre of (0,
    // -0.5, 0), no rotation and a target of (0, 1, 0), it lies at (0, 0, 0).
    const glm::vec3 com = physics::worldScale(object()) * centerOfMass_;
    state_->glideTo = btTransform(toBt(q), toBt(position + q * com));
}

void RigidBody::setFreezePosition(glm::bvec3 axes) {
    freezePosition_ = axes;
    if (state_->world) state_->world->applyBodySettings(*this, false);
}

void RigidBody::setFreezeRotation(glm::bvec3 axes) {
    freezeRotation_ = axes;
    if (state_->world) state_->world->applyBodySettings(*this, false);
}

void RigidBody::setFriction(float f) {
    friction_ = f;
    if (state_->rb) state_->rb->setFriction(f);
}

void RigidBody::setRestitution(float r) {
    restitution_ = r;
    if (state_->rb) state_->rb->setRestitution(r);
}

void RigidBody::setDamping(float linear, float angular) {
    linearDamping_ = linear;
    angularDamping_ = angular;
    if (state_->rb) state_->rb->setDamping(linear, angular);
}

void RigidBody::setNeverSleep(bool never) {
    neverSleep_ = never;
    if (state_->world) state_->world->applyBodySettings(*this, false);
}

bool RigidBody::inWorld() const { return state_->inWorld; }

bool RigidBody::sleeping() const { return inWorld() && !state_->rb->isActive(); }

btRigidBody* RigidBody::bulletBody() const { return state_->rb.get(); }

std::pair<glm::vec3, glm::vec3> RigidBody::localBounds() const {
    if (!state_ || !state_->compound || state_->compound->getNumChildShapes() == 0) return {};
    btVector3 lo, hi;
    state_->compound->getAabb(btTransform::getIdentity(), lo, hi);
    // The compound sits at the centre of mass.
    return {physics::toGlm(lo) + centerOfMass_, physics::toGlm(hi) + centerOfMass_};
}

}  // namespace cs
