#pragma once
// Collider shapes. A collider is placed at `center` in its object's local frame (scaled with the
// object) and turned with the object. Solid colliders join the RigidBody above them, or stand as
// static colliders; `isTrigger` makes a volume that reports overlaps (see physics_world.h).
// Disabling the component (or hiding the object) takes the collider out of the world.
//
// Shape settings are read when the collider enters the world; after changing them on a collider
// in the world, call refresh().
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/object.h"

class btCollisionShape;

namespace cs {

class RigidBody;
namespace physics {
struct ColliderState;
}

class Collider : public Component {
public:
    ~Collider() override;

    glm::vec3 center{0};
    bool isTrigger = false;
    int layer = 0;  // 0..31, matched against QueryFilter::layerMask
    // Surface of a static collider (a body's colliders use the body's surface).
    float friction = 0.8f;
    float restitution = 0;

    // The body this collider is part of; null for static colliders, volumes and while outside the
    // world.
    RigidBody* attachedBody() const;
    bool inWorld() const;
    void refresh();

    void onEnable() override;
    void onDisable() override;

    // Engine only: a new Bullet shape sized for the given world scale of the object.
    virtual std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const = 0;
    physics::ColliderState* state() const { return state_.get(); }

protected:
    Collider();

private:
    std::unique_ptr<physics::ColliderState> state_;
};

class BoxCollider : public Collider {
public:
    explicit BoxCollider(glm::vec3 size = glm::vec3(1)) : size(size) {}
    glm::vec3 size;  // full extents
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;
};

class SphereCollider : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f) : radius(radius) {}
    float radius;
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;
};

// Upright (along the object's y axis); height is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2) : radius(radius), height(height) {}
    float radius;
    float height;
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;
};

}  // namespace cs
