#pragma once
// The physics world on Bullet: rigid bodies, colliders, triggers, character bodies and queries.
//
// Setting up: a scene builder calls `PhysicsWorld::install(engine)` (once per engine; later calls
// return the same world). The engine owns the world and steps it at the fixed step, after the
// components' fixedUpdate. Components find it through `PhysicsWorld::of(engine)`; without an
// installed world they do nothing.
//
// What takes part:
//   - `RigidBody` (rigid_body.h) on an object makes one body of every solid collider on that
//     object and below it (down to the next RigidBody): a compound shape.
//   - A solid collider with no RigidBody above it is a static collider of its own object.
//   - A collider with `isTrigger` is always a volume of its own object: it reports overlaps and
//     pushes nothing.
//   - `CharacterBody` (character_body.h) is a capsule moved by game code that stops at obstacles.
// Hidden objects and disabled components leave the world; shown again, they come back. A body
// and its colliders are read when they join the world (a scene's objects join when the scene
// has been built, so set fields after add<>() there); a collider's place on its body is fixed
// then too: Collider::refresh() reads it again. Parts of one thing never touch: a volume or
// collider below a body (or character) is not in contact with that body.
//
// Each step, in this order: bodies that follow their object (static, kinematic, triggers,
// characters) take its pose, a dynamic body whose object was moved by game code is teleported
// there (velocities cleared); Bullet steps; dynamic bodies write their pose to their object;
// then contacts reach the components, still inside step():
//   - onTriggerExit, then onTriggerEnter, for every pair of a trigger volume and a dynamic,
//     kinematic or character body (static colliders and other volumes are not seen). Both objects
//     receive the call with the other object. A partner that was hidden, disabled or destroyed
//     counts as having left: the one still there gets onTriggerExit (if the partner still exists).
//   - onCollisionEnter for every new touching pair of solid bodies where one is dynamic.
// The object of a contact is the body's object (the RigidBody's, the CharacterBody's, or the
// collider's own for static colliders and volumes). Only enabled components of shown objects are
// called. Pairs are delivered in the order the bodies joined the world, so a given input script
// replays identically.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/physics_system.h"

class btDiscreteDynamicsWorld;
struct btDbvtNode;

namespace cs {

class Collider;
namespace physics {
struct WorldState;
}

// What a query may report. Rays and sphere casts see solid colliders and character bodies; trigger
// volumes only with `hitTriggers`.
struct QueryFilter {
    uint32_t layerMask = 0xffffffffu;  // bit n: colliders (and character bodies) with layer n
    bool hitTriggers = false;
    const Object* ignore = nullptr;                  // this object and everything below it
    std::function<bool(const Object&)> accept = {};  // extra test on the hit's `object`
};

struct RayHit {
    Object* object = nullptr;          // the body's object (see above); valid until the frame ends
    Object* colliderObject = nullptr;  // the object of the collider that was hit
    Collider* collider = nullptr;      // null for a character body
    glm::vec3 point{0};
    glm::vec3 normal{0};  // of the surface hit, pointing back toward the caster
    float distance = 0;   // along the direction from the origin (for sphere casts, of the centre)
};

class PhysicsWorld;

// Rays that all lie in one box while nothing in the world moves, such as a vehicle's wheel rays
// in one step: the broadphase is walked once for the box, and each ray then answers exactly as
// PhysicsWorld::raycast would, meeting the same candidates in the same order. A ray reaching out
// of the box is left to raycast. Once something moves, joins or leaves, each ray is cast alone.
class RayBatch {
public:
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter = {}) const;

private:
    friend class PhysicsWorld;
    bool covers(glm::vec3 from, glm::vec3 to, uint64_t layout) const;
    const PhysicsWorld* world_ = nullptr;
    uint64_t layout_ = 0;  // the broadphase's layout the leaves were taken from
    glm::vec3 lo_{0}, hi_{0};
    std::vector<const btDbvtNode*> leaves_;  // the broadphase's leaves about the box, in its order
};

class PhysicsWorld : public PhysicsSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Creates the engine's world on first use and hooks it into the frame loop.
    static PhysicsWorld& install(Engine& engine);
    static PhysicsWorld* of(const Engine& engine) { return engine.service<PhysicsWorld>(); }

    void step(float dt) override;

    // Closest hit along direction (need not be normalised) within maxDistance.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter = {}) const;
    // Rays within lo..hi answered together (see RayBatch); `into` keeps its room from use to use.
    void rayBatch(glm::vec3 lo, glm::vec3 hi, RayBatch& into) const;
    // A sphere swept from origin; colliders it already overlaps at the start are not reported.
    std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                     const QueryFilter& filter = {}) const;

    glm::vec3 gravity() const;
    void setGravity(glm::vec3 g);

    // For engine components and services built on Bullet (the vehicle controller).
    btDiscreteDynamicsWorld& bulletWorld();
    physics::WorldState& state() { return *state_; }

private:
    friend class RayBatch;
    std::optional<RayHit> castAlone(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    const QueryFilter& filter) const;
    std::unique_ptr<physics::WorldState> state_;
    // Short rays cast while nothing moves (a truck's sensors in one frame) share one walk of the
    // broadphase about the first of them.
    mutable RayBatch near_;
};

}  // namespace cs
