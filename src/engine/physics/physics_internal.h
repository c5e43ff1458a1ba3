#pragma once
// Bullet-side state of the physics components. Private to the physics folder: services built on
// Bullet use the public headers (bullet_math.h, bulletBody(), bulletWorld()).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/physics/bullet_math.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace cs::physics {

// Broadphase groups. A pair is tested only when each side's group is in the other's mask.
enum Group : int {
    kStaticGroup = 1 << 1,
    kDynamicGroup = 1 << 2,
    kKinematicGroup = 1 << 3,
    kTriggerGroup = 1 << 4,
    kCharacterGroup = 1 << 5,
};

// What a Bullet collision object stands for (its user pointer).
struct Proxy {
    enum class Kind { Body, Static, Trigger, Character };
    Kind kind = Kind::Static;
    Object* object = nullptr;  // receives contacts, reported by queries
    uint32_t serial = 0;       // order of first entry into the world: delivery order of contacts
    RigidBody* body = nullptr;
    Collider* collider = nullptr;
    CharacterBody* character = nullptr;

    // The collider behind a hit; childIndex is the compound child for bodies.
    Collider* colliderAt(int childIndex) const;
    int layerOf(const Collider* c) const;

    // The bounds the step last worked out for a static object, and the pose and shape they came
    // from (see DynamicsWorld).
    struct Bounds {
        uint32_t bits[18] = {};  // the pose's and the bounds' floats, as bits (see boundsFrom)
        const btCollisionShape* shape = nullptr;
        bool known = false;
    } bounds;
};

inline Proxy* proxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

// Cheap test whether an object's world pose may have changed since it was last seen.
class PoseStamp {
public:
    bool matches(const Object& obj) const { return seen_ == obj.worldPoseVersion(); }
    bool matches(uint64_t worldPoseVersion) const { return seen_ == worldPoseVersion; }
    void take(const Object& obj) { seen_ = obj.worldPoseVersion(); }
    void clear() { seen_ = 0; }

private:
    uint64_t seen_ = 0;  // pose versions start at 1
};

glm::vec3 worldScale(const Object& o);
// Position and rotation of a point given in an object's local frame (scaled), rotation of the object.
btTransform frameAt(const Object& o, glm::vec3 localPoint);
bool isWithin(const Object* o, const Object* root);
// Where a character's capsule stands: its centre, upright.
inline btTransform capsuleFrame(const CharacterBody& ch) {
    const Object& o = ch.object();
    return btTransform(btQuaternion::getIdentity(), toBt(o.position() + o.rotation() * ch.center));
}

struct ColliderState {
    CS_BLOCK_POOLED
    Proxy proxy;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> standalone;  // static collider or volume
    RigidBody* attachedTo = nullptr;
    PoseStamp stamp;
    WorldState* world = nullptr;
    bool live = false;
};

struct BodyState {
    Proxy proxy;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> attached;  // compound child i is attached[i]
    PoseStamp stamp;
    WorldState* world = nullptr;
    bool live = false;
    bool inWorld = false;
    glm::vec3 force{0};
    glm::vec3 torque{0};
    std::optional<btTransform> glideTo;
    glm::vec3 preVelocity{0};  // before the step, for the impact speed of collisions
    glm::vec3 preAngular{0};
};

// The broadphase's leaves about a box, in the order its walks meet them, taken at one layout:
// sweeps within the box while nothing moves (a character's move) test just these.
struct BroadphaseLeaves {
    uint64_t layout = ~uint64_t{0};
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    std::vector<const btDbvtNode*> nodes;
};

struct CharacterState {
    Proxy proxy;
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btCollisionObject> object;
    PoseStamp stamp;
    WorldState* world = nullptr;
    bool live = false;
    bool grounded = false;
    unsigned contacts = 0;
    glm::vec3 velocity{0};
    float fallSpeed = 0;  // simpleMove's own vertical speed
    BroadphaseLeaves near;  // about the move under way
};

// Contacts found at the end of a step, keyed by the two objects so that several colliders of one
// object report one contact.
struct ContactKey {
    bool trigger;
    uint32_t ia, ga, ib, gb;
    friend auto operator<=>(const ContactKey&, const ContactKey&) = default;
};
struct Contact {
    uint64_t order;
    Ref<Object> a, b;
    glm::vec3 point{0};
    glm::vec3 normalOnB{0};  // points from b toward a
    float relativeSpeed = 0;
};

// Bullet's world, but for its pass over the bounds of what is awake: a static object kept awake
// (a volume, a static body) whose pose and shape are bit for bit what its bounds were last
// worked out from, and whose broadphase entry still holds them, is left as Bullet's update would
// leave it (the call counted, the entry first in this stage's list) without working them out
// again: such objects never move, yet Bullet redid their bounds every step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

struct WorldState {
    WorldState();
    ~WorldState();

    // Bullet's default pools hold 4096 contact manifolds and algorithms, several megabytes
    // written through at start-up (each element of a pool is written as it is set up, a page
    // touched every few elements); the bots' runs keep at most three manifolds at once, and
    // past the pool Bullet takes more from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 32;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 32;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> pairFilter;

    uint32_t nextSerial = 1;
    // Changes whenever a leaf of the broadphase may have joined, left or moved: ray batches
    // taken at another layout are not used.
    uint64_t layout = 0;
    std::vector<RigidBody*> bodies;  // every live body, in order of enabling
    std::vector<Collider*> standalone;
    std::vector<CharacterBody*> characters;
    std::map<ContactKey, Contact> contacts;

    void enable(RigidBody& b);
    void disable(RigidBody& b, bool rehome);
    void enable(Collider& c);
    void disable(Collider& c);
    void enable(CharacterBody& ch);
    void disable(CharacterBody& ch);

    // Re-reads a body's type, mass and surface into Bullet (re-entering the world).
    void applyBodySettings(RigidBody& b, bool clearVelocity);
    void rebuild(RigidBody& b);
    void refresh(Collider& c);

    void step(float dt);

    using Leaves = BroadphaseLeaves;
    void leavesAbout(const btVector3& lo, const btVector3& hi, Leaves& into) const;

    // Solid obstacles for a character's sweeps: everything but volumes and its own objects.
    struct SweepHit {
        float fraction;
        btVector3 normal;
        btVector3 point;
    };
    std::optional<SweepHit> sweep(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                                  const Object* ignore, const Leaves* near = nullptr);
    // Bullet's convex sweep (btCollisionWorld::convexSweepTest) of a shape that keeps its world
    // rotation, the identity, all the way; over `near`'s leaves when they cover it.
    void sweepUpright(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                      btCollisionWorld::ConvexResultCallback& cb, const Leaves* near = nullptr);
    // Normal of the first solid surface on a segment.
    std::optional<btVector3> surfaceNormal(const btVector3& from, const btVector3& to, const Object* ignore) const;
    // Deepest penetration of a collision object by solid obstacles (push-out vector).
    std::optional<btVector3> penetration(btCollisionObject& co, const Object* ignore);

private:
    void addBody(BodyState& s, RigidBody& b);
    void removeBody(BodyState& s);
    void attach(Collider& c, RigidBody& b);
    void detach(Collider& c);
    void addStandalone(Collider& c);
    void removeStandalone(Collider& c);
    void placeCollider(Collider& c);
    void syncIn();
    void syncOut();
    void gatherContacts(std::map<ContactKey, Contact>& out);
    void deliver(const std::map<ContactKey, Contact>& now);
    uint32_t serial() { return nextSerial++; }
    void removeObject(btCollisionObject& co);
};

RigidBody* ownerOf(const Collider& c);

}  // namespace cs::physics
