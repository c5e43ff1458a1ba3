#pragma once
// A rigid body: the solid colliders on its object and below it (down to the next RigidBody) move
// as one. Its frame is the object's position and rotation; scale only sizes the colliders.
//
//   Dynamic    moved by Bullet; writes its pose to the object after every step. Moving the object
//              from game code teleports the body there and clears its velocities.
//   Kinematic  follows its object (a teleport, pushes dynamic bodies out of its way) or glides
//              with movePosition (pushes with the velocity of the glide). "Frozen" in game terms.
//   Static     follows its object; never moves by itself.
// The type can change at any time; every change clears the velocities. A body without any
// enabled solid collider is not in the world (it still keeps its settings).
#include <glm/glm.hpp>
#include <memory>
#include <utility>

#include "engine/object.h"

class btRigidBody;

namespace cs {

namespace physics {
struct BodyState;
struct WorldState;
}  // namespace physics

class RigidBody : public Component {
public:
    enum class Type { Dynamic, Kinematic, Static };

    explicit RigidBody(Type type = Type::Dynamic, float mass = 1);
    ~RigidBody() override;

    Type type() const { return type_; }
    void setType(Type t);
    bool isKinematic() const { return type_ == Type::Kinematic; }
    // Dynamic <-> kinematic; a static body stays static on setKinematic(false).
    void setKinematic(bool kinematic);

    float mass() const { return mass_; }  // kg
    void setMass(float kg);
    // The centre of mass in the object's local frame (a low one keeps vehicles on their wheels).
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(glm::vec3 local);

    // World velocities (m/s, rad/s). Zero for bodies not in the world.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);
    // Velocity of the body's material at a world point.
    glm::vec3 velocityAt(glm::vec3 worldPoint) const;

    // Forces last for the next step only; impulses act at once. Dynamic bodies only.
    void addForce(glm::vec3 force);
    void addTorque(glm::vec3 torque);
    void addImpulse(glm::vec3 impulse);
    void addImpulseAt(glm::vec3 impulse, glm::vec3 worldPoint);

    // Kinematic only: reach this pose at the end of the next step, moving with the velocity that
    // takes (a pose set on the object directly is a teleport instead).
    void movePosition(glm::vec3 position, glm::quat rotation);

    // Per axis of the world: true locks motion along / rotation about that axis.
    void setFreezePosition(glm::bvec3 axes);
    void setFreezeRotation(glm::bvec3 axes);
    glm::bvec3 freezePosition() const { return freezePosition_; }
    glm::bvec3 freezeRotation() const { return freezeRotation_; }

    // Surface and damping; friction and restitution combine with the other side by product.
    float friction() const { return friction_; }
    void setFriction(float f);
    float restitution() const { return restitution_; }
    void setRestitution(float r);
    void setDamping(float linear, float angular);
    // A body that never sleeps (vehicles, whose wheels must keep feeling the ground).
    void setNeverSleep(bool never);

    bool inWorld() const;
    bool sleeping() const;

    void onEnable() override;
    void onDisable() override;

    // The box round the body's colliders in its object's frame; a zero box before it has any.
    std::pair<glm::vec3, glm::vec3> localBounds() const;

    // Engine and services built on Bullet only.
    btRigidBody* bulletBody() const;
    physics::BodyState* state() const { return state_.get(); }

private:
    friend struct physics::WorldState;
    Type type_;
    float mass_;
    glm::vec3 centerOfMass_{0};
    glm::bvec3 freezePosition_{false};
    glm::bvec3 freezeRotation_{false};
    float friction_ = 0.8f;
    float restitution_ = 0;
    float linearDamping_ = 0.02f;
    float angularDamping_ = 0.1f;
    bool neverSleep_ = false;
    std::unique_ptr<physics::BodyState> state_;
};

// Kinematic on or off for the body of an object; a missing object or body skips the step.
inline void setKinematic(const Ref<Object>& o, bool kinematic) {
    if (RigidBody* b = componentOf<RigidBody>(o)) b->setKinematic(kinematic);
}

}  // namespace cs
