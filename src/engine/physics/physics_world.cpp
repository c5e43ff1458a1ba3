/*
 * Keeps Bullet's objects in step with the engine's bodies, colliders and characters, runs the
 * simulation, and answers rays and sweeps. The enable() overloads give each Bullet object a Proxy
 * as user pointer, through which filters and callbacks get back to the component. A step copies
 * changed poses in, simulates, copies poses out, then gathers contacts and calls the hooks, in
 * that order. Adding, removing and stepping raise `layout`, and a list of broadphase leaves taken
 * at another value is passed over for a fresh walk.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/physics/physics_internal.h"

namespace cs {
namespace physics {

namespace {

constexpr int kDynamicMask = kStaticGroup | kDynamicGroup | kKinematicGroup | kTriggerGroup | kCharacterGroup;
// Both sides of a pair must name each other, so leaving a group out here is enough to drop the
// pair. A kinematic body and a static collider are not tested against each other: this mask lacks
// kStaticGroup, and kStaticMask lacks kKinematicGroup.
constexpr int kKinematicMask = kDynamicGroup | kTriggerGroup;
constexpr int kStaticMask = kDynamicGroup;
// Volumes see neither static colliders nor each other. Characters are named here, and the mask
// given to them in enable(CharacterBody&) names volumes in return.
constexpr int kTriggerMask = kDynamicGroup | kKinematicGroup | kCharacterGroup;
// Contact points closer than this count as touching (Bullet keeps points a little apart).
constexpr btScalar kTouch = 0.01f;

// A hidden parent hides everything below it, so the whole chain must be shown. disable(RigidBody&)
// asks this before it puts a body's colliders back into the world on their own.
bool effectivelyShown(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (!p->shown()) return false;
    return true;
}

// Parts of one thing never touch each other: a volume or collider carried by a body or character.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Bullet asks this callback in place of its own group and mask test, so that test has to
        // be made here, in both directions.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const Proxy* a = proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Proxy* b = proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // A Bullet object without a Proxy belongs to no engine object, so its groups alone decide.
        if (!a || !b) return true;
        // Either object may be the one higher up, hence both orders. Two children of one parent
        // are not within each other and can still touch.
        return !isWithin(a->object, b->object) && !isWithin(b->object, a->object);
    }
};

template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
    // Erasing shifts the rest down instead of swapping the last one in, so the lists keep their
    // order of enabling. A value that is not in the list changes nothing.
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

bool isDynamic(const Proxy& p) { return p.kind == Proxy::Kind::Body && p.body->type() == RigidBody::Type::Dynamic; }

// Velocity of the body's material at a world point, from the speeds syncIn() saved before the
// step: by the time contacts are read, the solver has already taken the impact out of Bullet's own
// velocities. A body spinning at (0, 2, 0) adds (0, 0, -2) at a point one unit along x from its
// centre of mass. Static colliders and volumes count as still.
glm::vec3 pointVelocity(const Proxy& p, const btVector3& at) {
    if (p.kind == Proxy::Kind::Body) {
        const BodyState& s = *p.body->state();
        const glm::vec3 r = toGlm(at - s.rb->getCenterOfMassPosition());
        return s.preVelocity + glm::cross(s.preAngular, r);
    }
    if (p.kind == Proxy::Kind::Character) return p.character->velocity();
    return glm::vec3(0);
}

// The filter of a query, applied to Bullet's candidates.
struct QueryTest {
    const QueryFilter& filter;

    // Also turns away, before any shape is tested, what accepts() would turn away whichever part
    // were hit: a query that looks for some things only pays for those.
    bool candidate(const btBroadphaseProxy* bp) const {
        const Proxy* p = proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject));
        if (!p) return false;
        if (p->kind == Proxy::Kind::Trigger && !filter.hitTriggers) return false;
        if (filter.ignore && isWithin(p->object, filter.ignore)) return false;
        // A mask of all ones skips this early look, but accepts() still turns away a layer outside
        // 0..31.
        if (filter.layerMask != 0xffffffffu && !anyLayerIn(*p)) return false;
        return !filter.accept || filter.accept(*p->object);
    }
    bool anyLayerIn(const Proxy& p) const {
        // The range is tested before the shift, since shifting a 32-bit value by a negative count
        // or by 32 and more is undefined. A mask of 5 lets in layers 0 and 2.
        auto in = [&](int layer) { return layer >= 0 && layer <= 31 && (filter.layerMask & (1u << layer)); };
        if (p.kind != Proxy::Kind::Body) return in(p.layerOf(p.collider));
        // Which collider a ray will meet is not known yet, so one with a matching layer is enough
        // to keep the body; accepts() then judges the collider really hit.
        for (const Collider* c : p.body->state()->attached)
            if (in(c->layer)) return true;
        return false;
    }
    // The collider hit, or nothing when the filter rejects it (every hit has passed candidate(),
    // which asked `accept` already).
    bool accepts(const btCollisionObject* co, const btCollisionWorld::LocalShapeInfo* info, Collider*& hit) const {
        const Proxy* p = proxyOf(co);
        if (!p) return false;
        // For a compound, Bullet passes the child's index in m_triangleIndex, and that is the
        // index into the body's `attached` list. Without shape info the first child is taken.
        hit = p->colliderAt(info ? info->m_triangleIndex : 0);
        if (p->kind == Proxy::Kind::Body && !hit) return false;
        // candidate() looked at the body's object, but the collider may sit on a child object that
        // lies within the ignored one while the body does not.
        if (hit && filter.ignore && isWithin(&hit->object(), filter.ignore)) return false;
        // A character has no collider, so `hit` is null here and layerOf() falls back to the
        // character's own layer.
        const int layer = p->layerOf(hit);
        return layer >= 0 && layer <= 31 && (filter.layerMask & (1u << layer));
    }
};

// Exact ray tests for the shapes colliders make. Bullet's own ray narrowphase goes through a
// convex cast that drifts by decimetres, or misses, on boxes hundreds of metres wide (a city's
// ground slab); a wheel's suspension cannot live with that. Rays from inside a shape do not hit it.
struct ShapeHit {
    btScalar fraction;
    btVector3 normal;
    int child;
};

// Works in the box's own frame, where each pair of faces cuts the ray to an interval, and the
// overlap of the three intervals is the part inside. The transform keeps lengths, so fractions
// mean the same in both frames. With half extent 1, start -3 and step 4 on one axis, the ray is
// inside from 0.5 to 1, and the hit is at 0.5 with the normal facing back.
std::optional<ShapeHit> rayBox(const btBoxShape& box, const btTransform& t, const btVector3& from, const btVector3& to,
                               btScalar best) {
    const btVector3 o = t.invXform(from), d = t.invXform(to) - o;
    const btVector3 h = box.getHalfExtentsWithMargin();
    // Starting `leave` at the best fraction so far drops a box that lies beyond a nearer hit.
    btScalar enter = 0, leave = best;
    int axis = -1;
    btScalar sign = 0;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to these faces cannot be divided by its step: it either stays outside
        // them for good, or they put no limit on it.
        if (std::abs(d[k]) < 1e-12f) {
            if (o[k] < -h[k] || o[k] > h[k]) return std::nullopt;
            continue;
        }
        btScalar t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
        btScalar s = -1;
        // Going the negative way, the ray comes in by the positive face, so the ends change places
        // and the normal's sign turns.
        if (t1 > t2) std::swap(t1, t2), s = 1;
        // The strict test against 0 leaves `axis` unset when the start is already between all the
        // faces, which is how a start inside is told apart below.
        if (t1 > enter) enter = t1, axis = k, sign = s;
        leave = std::min(leave, t2);
        if (enter > leave) return std::nullopt;
    }
    if (axis < 0) return std::nullopt;  // started inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    return ShapeHit{enter, t.getBasis() * n, -1};
}

// Solves for the point where o + t * d lies on the sphere and takes the smaller root, so t is a
// fraction of d and d need not be a unit vector. With radius 1 at the origin, o = (-3, 0, 0) and d
// = (4, 0, 0): a = 16, b = -12, cc = 8, disc = 16 and t = (12 - 4) / 16 = 0.5. A result above 1 is
// not refused here; the callers compare it with their best fraction.
std::optional<btScalar> raySphereAt(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d) {
    const btVector3 m = o - c;
    const btScalar a = d.length2(), b = m.dot(d), cc = m.length2() - r * r;
    if (cc <= 0 || a < 1e-12f) return std::nullopt;  // inside, or no ray
    const btScalar disc = b * b - a * cc;
    if (disc < 0) return std::nullopt;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    // Both crossings lie behind the start, as the start is known to be outside.
    if (t < 0) return std::nullopt;
    return t;
}

std::optional<ShapeHit> raySphere(const btSphereShape& s, const btTransform& t, const btVector3& from,
                                  const btVector3& to, btScalar best) {
    const btVector3 d = to - from;
    auto f = raySphereAt(t.getOrigin(), s.getRadius(), from, d);
    if (!f || *f > best) return std::nullopt;
    return ShapeHit{*f, (from + d * *f - t.getOrigin()).normalized(), -1};
}

// A capsule is a cylinder's side and two spheres at its ends, so each is tried in the capsule's
// frame and `take` keeps the nearest hit.
std::optional<ShapeHit> rayCapsule(const btCapsuleShape& cap, const btTransform& t, const btVector3& from,
                                   const btVector3& to, btScalar best) {
    const btVector3 o = t.invXform(from), d = t.invXform(to) - o;
    const int up = cap.getUpAxis(), u = (up + 1) % 3, w = (up + 2) % 3;
    const btScalar r = cap.getRadius(), hh = cap.getHalfHeight();
    // Inside the capsule: no hit.
    const btScalar along = std::clamp(o[up], -hh, hh);
    // The point of the axis nearest to the start: within a radius of it is inside the capsule.
    // This has to come first, since the end spheres alone would not notice a start inside the
    // middle part.
    btVector3 axisPoint(0, 0, 0);
    axisPoint[up] = along;
    if ((o - axisPoint).length2() <= r * r) return std::nullopt;
    std::optional<ShapeHit> hit;
    auto take = [&](btScalar f, const btVector3& nLocal) {
        if (f >= 0 && f <= best && (!hit || f < hit->fraction))
            hit = ShapeHit{f, t.getBasis() * nLocal.normalized(), -1};
    };
    const btScalar a = d[u] * d[u] + d[w] * d[w];
    // Seen along the axis the side is a circle, so only the two cross components count. A ray
    // parallel to the axis has none and can meet just the ends.
    if (a > 1e-12f) {
        const btScalar b = o[u] * d[u] + o[w] * d[w], c = o[u] * o[u] + o[w] * o[w] - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar f = (-b - std::sqrt(disc)) / a;
            const btScalar y = o[up] + d[up] * f;
            btVector3 n(0, 0, 0);
            n[u] = o[u] + d[u] * f;
            n[w] = o[w] + d[w] * f;
            // The formula is for an endless cylinder; a crossing above or below the middle part is
            // left to the spheres.
            if (std::abs(y) <= hh) take(f, n);
        }
    }
    // The inner half of each sphere lies inside the capsule. A ray from outside passes the real
    // surface before it gets there, so the nearest hit is on the outside.
    for (btScalar end : {-hh, hh}) {
        btVector3 c(0, 0, 0);
        c[up] = end;
        if (auto f = raySphereAt(c, r, o, d)) take(*f, o + d * *f - c);
    }
    return hit;
}

// Null result with `known` false: not one of our shapes, left to Bullet.
std::optional<ShapeHit> rayShape(const btCollisionShape* shape, const btTransform& t, const btVector3& from,
                                 const btVector3& to, btScalar best, bool& known) {
    known = true;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return rayBox(*static_cast<const btBoxShape*>(shape), t, from, to, best);
        case SPHERE_SHAPE_PROXYTYPE:
            return raySphere(*static_cast<const btSphereShape*>(shape), t, from, to, best);
        case CAPSULE_SHAPE_PROXYTYPE:
            return rayCapsule(*static_cast<const btCapsuleShape*>(shape), t, from, to, best);
        // Each child is tested in its own world frame, with the nearest hit so far as its limit.
        // The result carries the index of the child in place of the child's own -1, for accepts()
        // to find the collider by. One child of an unknown shape makes the whole compound unknown.
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            std::optional<ShapeHit> hit;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                bool childKnown = false;
                auto h = rayShape(compound->getChildShape(i), t * compound->getChildTransform(i), from, to,
                                  hit ? hit->fraction : best, childKnown);
                known = known && childKnown;
                if (h && (!hit || h->fraction < hit->fraction)) hit = ShapeHit{h->fraction, h->normal, i};
            }
            return hit;
        }
        default:
            known = false;
            return std::nullopt;
    }
}

// Closest accepted hit. Our own shapes are tested exactly while Bullet walks its broadphase;
// anything else goes through Bullet's test.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), test{f} {}
    QueryTest test;
    Collider* collider = nullptr;
    struct Exact {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        btVector3 normal{0, 0, 0};
        Collider* collider = nullptr;
    };
    // Bullet's needsCollision() is const, yet the exact test runs inside it and has to keep its
    // result.
    mutable Exact exact;

    // Does the exact test as a side effect and then answers no, so that Bullet's own ray test is
    // skipped for these shapes. A yes is given for the shapes rayShape() does not know, whose hits
    // come back through addSingleResult().
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!test.candidate(p)) return false;
        const auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        bool known = false;
        // The nearer of the exact and Bullet's hits is the limit, so whatever lies behind either
        // is dropped at once.
        std::optional<ShapeHit> h = rayShape(co->getCollisionShape(), co->getWorldTransform(), m_rayFromWorld,
                                             m_rayToWorld, std::min(exact.fraction, m_closestHitFraction), known);
        if (!known) return true;
        if (h) {
            // The same form in which Bullet reports a compound's child, so accepts() reads both
            // alike.
            btCollisionWorld::LocalShapeInfo info{-1, h->child};
            Collider* hit = nullptr;
            if (test.accepts(co, h->child >= 0 ? &info : nullptr, hit)) exact = {co, h->fraction, h->normal, hit};
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* hit = nullptr;
        // Returning the unchanged fraction tells Bullet to go on as if nothing had been hit.
        if (r.m_hitFraction >= exact.fraction || !test.accepts(r.m_collisionObject, r.m_localShapeInfo, hit))
            return m_closestHitFraction;
        collider = hit;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    // Merges the exact hits in after rayTest.
    void finish() {
        // Exact hits are kept apart from Bullet's fields, so hasHit() does not see them until this
        // has run. Bullet's own hit stays when it is at least as near.
        if (!exact.object || (m_collisionObject && m_closestHitFraction <= exact.fraction)) return;
        m_collisionObject = exact.object;
        m_closestHitFraction = exact.fraction;
        m_hitNormalWorld = exact.normal;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, exact.fraction);
        collider = exact.collider;
    }
};

// Deeper in than this at the start, a swept sphere is in for Bullet's sweep as well (whose
// tolerances are far finer): it reports nothing there, or a hit at the start, which a sweep that
// keeps only hits after the start drops.
constexpr btScalar kDeepIn = 0.005f;

// How far a sphere (centre c, radius r) reaches into a sphere or a capsule, or nothing for other
// shapes.
std::optional<btScalar> sphereDepthIn(const btVector3& c, btScalar r, const btCollisionShape* shape,
                                      const btTransform& t) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            // Depth is the sum of the radii less the distance between centres: radii 0.3 and 0.5
            // with centres 0.6 apart give 0.2. A negative result is a gap.
            return r + static_cast<const btSphereShape*>(shape)->getRadius() - (c - t.getOrigin()).length();
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* cap = static_cast<const btCapsuleShape*>(shape);
            const btVector3 axis = t.getBasis().getColumn(cap->getUpAxis());
            const btScalar h = cap->getHalfHeight();
            // A capsule is as deep as a sphere placed at the axis point nearest to c, and the
            // clamp keeps that point between the two ends.
            const btScalar along = std::clamp(axis.dot(c - t.getOrigin()), -h, h);
            return r + cap->getRadius() - (c - (t.getOrigin() + axis * along)).length();
        }
        default:
            return std::nullopt;
    }
}

// Serves two kinds of sweep. sphereCast() gives a radius and wants hits after the start;
// WorldState::sweep() sets ignoreSeparating and takes a hit at the start too, if the shape moves
// into the surface. The direction is normalised on construction, so the two ends must differ.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, btScalar sphere = 0)
        : ClosestConvexResultCallback(from, to), test{f}, dir((to - from).normalized()), sphere(sphere) {}
    QueryTest test;
    btVector3 dir;
    btScalar sphere;  // radius of the sphere swept, 0 for other shapes
    Collider* collider = nullptr;
    // Character sweeps: a surface the shape already touches and moves along or away from does
    // not stop it.
    bool ignoreSeparating = false;

    // A sweep that keeps only hits after its start skips what its sphere starts deep inside (the
    // caster's own capsule, for a camera).
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!test.candidate(p)) return false;
        // A character's sweep must still hear of what it touches at the start, and for a shape
        // other than a sphere the depth is not worked out.
        if (ignoreSeparating || sphere <= 0) return true;
        const auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        const auto depth = sphereDepthIn(m_convexFromWorld, sphere, co->getCollisionShape(), co->getWorldTransform());
        // Written as a negation so that a depth that is not a number still goes on to Bullet's
        // test.
        return !depth || !(*depth > kDeepIn);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0 && !ignoreSeparating) return m_closestHitFraction;  // overlapping at the start
        // Bullet may give the normal in the frame of the object hit; the test against the
        // direction needs it in the world's.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // On a flat floor the normal is (0, 1, 0): a walk along x gives 0 and goes on, a fall
        // gives -1 and stops. The small tolerance keeps rounding from turning a slide along a
        // surface into a hit.
        if (ignoreSeparating && n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        Collider* hit = nullptr;
        if (!test.accepts(r.m_hitCollisionObject, r.m_localShapeInfo, hit)) return m_closestHitFraction;
        collider = hit;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Keeps the deepest of the contact points Bullet finds. Distances are negative where shapes
// overlap, and `deepest` starts at 0, so touching or merely close shapes give no push.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const btCollisionObject* self, const QueryFilter& f) : self(self), test{f} {}
    const btCollisionObject* self;
    QueryTest test;
    btScalar deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override { return test.candidate(p); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const btScalar d = cp.getDistance();
        if (d >= deepest) return 0;
        // Bullet may list the tested object on either side of the pair, and both the child index
        // and the normal depend on which.
        const bool selfIsA = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        btCollisionWorld::LocalShapeInfo info{-1, selfIsA ? index1 : index0};
        Collider* hit = nullptr;
        if (!test.accepts(other, &info, hit)) return 0;
        deepest = d;
        // The normal points from B toward A, so it is turned round when the tested object is B. At
        // a distance of -0.03 above a floor, the push is 0.03 straight up.
        push = (selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
        return 0;
    }
};

}  // namespace

Collider* Proxy::colliderAt(int childIndex) const {
    switch (kind) {
        case Kind::Body: {
            const auto& a = body->state()->attached;
            // An index outside the list gives null, and accepts() takes a body hit without a
            // collider as no hit.
            return childIndex >= 0 && childIndex < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(childIndex)]
                                                                              : nullptr;
        }
        case Kind::Static:
        case Kind::Trigger:
            return collider;
        case Kind::Character:
            return nullptr;
    }
    return nullptr;
}

int Proxy::layerOf(const Collider* c) const {
    if (c) return c->layer;
    return character ? character->layer : 0;
}

// The columns of the world matrix are the object's axes after scaling, and their lengths are the
// scale. A length has no sign, so a mirrored axis comes out positive.
glm::vec3 worldScale(const Object& o) {
    const glm::mat4 m = o.worldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// The point goes through the full matrix and so is scaled, while the frame itself holds just
// rotation and position: Bullet's transforms carry no scale, which is built into the shapes
// instead.
btTransform frameAt(const Object& o, glm::vec3 localPoint) {
    const glm::vec3 p = glm::vec3(o.worldMatrix() * glm::vec4(localPoint, 1));
    return btTransform(toBt(o.rotation()), toBt(p));
}

// An object counts as within itself. A null `root` gives false.
bool isWithin(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The nearest live body wins, starting with the collider's own object. One that is not live is
// passed over, which lets disable() clear the flag first and then find the next owner further up.
RigidBody* ownerOf(const Collider& c) {
    for (const Object* o = &c.object(); o; o = o->parent())
        if (RigidBody* b = o->get<RigidBody>())
            if (b->state()->live) return b;
    return nullptr;
}

// ---- registration -------------------------------------------------------------------------

WorldState::WorldState() : pairFilter(std::make_unique<PairFilter>()) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Resting and static objects keep their bounds; whatever moves is updated where it moves.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(pairFilter.get());
}

WorldState::~WorldState() {
    // Components outliving the world (they should not) must not reach back into it.
    for (RigidBody* b : bodies) {
        // removeBody() leaves the `bodies` list alone, so the loop can go on over it.
        removeBody(*b->state());
        b->state()->world = nullptr;
    }
    for (Collider* c : standalone) {
        world.removeCollisionObject(c->state()->standalone.get());
        // Collider's onDisable() and destructor call the world only while this pointer is set.
        // Characters, cleared below, work the same way.
        c->state()->world = nullptr;
    }
    for (CharacterBody* ch : characters) {
        world.removeCollisionObject(ch->state()->object.get());
        ch->state()->world = nullptr;
    }
}

void WorldState::enable(RigidBody& b) {
    BodyState& s = *b.state();
    if (s.live) return;
    s.world = this;
    s.live = true;
    // Given out once and kept through later disabling, so the order in which contacts are
    // delivered does not change when a component is switched off and on. Zero means none yet.
    if (!s.proxy.serial) s.proxy.serial = serial();
    s.proxy.kind = Proxy::Kind::Body;
    s.proxy.object = &b.object();
    s.proxy.body = &b;
    // The Bullet body is made on the first enabling and reused after that. Its user pointer is the
    // proxy inside the state, which stays at the same address. Mass and surface set here are
    // provisional, as rebuild() reads them all again.
    if (!s.rb) {
        s.compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(b.mass(), nullptr, s.compound.get());
        s.rb = std::make_unique<btRigidBody>(info);
        s.rb->setUserPointer(&s.proxy);
    }
    bodies.push_back(&b);
    // Colliders below that were static (or part of a body higher up) now belong to this one.
    std::vector<Collider*> below;
    b.object().getAllInChildren<Collider>(below, false);
    for (Collider* c : below) {
        ColliderState& cs = *c->state();
        // Left where they are: colliders not in the world, volumes, those already here, and those
        // with a nearer live body of their own. ownerOf() can find this body because `live` was
        // set above.
        if (!cs.live || c->isTrigger || cs.attachedTo == &b || ownerOf(*c) != &b) continue;
        // detach() takes the collider out of its old body or removes its static object. It is then
        // listed directly and not through attach(), so that this body is rebuilt once at the end
        // and not for every collider.
        detach(*c);
        cs.attachedTo = &b;
        s.attached.push_back(c);
    }
    rebuild(b);
}

void WorldState::disable(RigidBody& b, bool rehome) {
    BodyState& s = *b.state();
    if (!s.live) return;
    // Cleared before the colliders are placed again, so that ownerOf() no longer answers with this
    // body.
    s.live = false;
    removeBody(s);
    eraseValue(bodies, &b);
    std::vector<Collider*> cols = std::exchange(s.attached, {});
    auto empty = std::make_unique<btCompoundShape>();
    // The body is given the empty shape before the next line frees the old compound, so it does
    // not point at freed memory. It stays around for the next enable().
    s.rb->setCollisionShape(empty.get());
    s.compound = std::move(empty);
    for (Collider* c : cols) c->state()->attachedTo = nullptr;
    // Without rehoming the colliders stay live but are in no body and have no static object, so
    // inWorld() is false for them.
    if (!rehome) return;
    // Each goes to the next live body further up, or stands as a static collider. Those under a
    // hidden object are left out.
    for (Collider* c : cols)
        if (c->state()->live && effectivelyShown(c->object())) placeCollider(*c);
}

void WorldState::enable(Collider& c) {
    ColliderState& cs = *c.state();
    if (cs.live) return;
    cs.world = this;
    cs.live = true;
    if (!cs.proxy.serial) cs.proxy.serial = serial();
    cs.proxy.object = &c.object();
    cs.proxy.collider = &c;
    // The scale is built into the shape here, and a later change of scale has no effect on it
    // until refresh().
    cs.shape = c.makeShape(worldScale(c.object()));
    placeCollider(c);
}

void WorldState::disable(Collider& c) {
    ColliderState& cs = *c.state();
    if (!cs.live) return;
    cs.live = false;
    // Comes before the shape is freed: the body is rebuilt without it, or the static object that
    // uses it leaves the world.
    detach(c);
    cs.standalone.reset();
    cs.shape.reset();
}

void WorldState::refresh(Collider& c) {
    if (!c.state()->live) return;
    // A full exit and entry, which makes the shape again and finds the owner again, so a change of
    // isTrigger takes effect too. The serial is kept.
    disable(c);
    enable(c);
}

void WorldState::placeCollider(Collider& c) {
    // A volume does not become part of a body, even below one: it stands alone, and syncIn() moves
    // it after its object.
    RigidBody* owner = c.isTrigger ? nullptr : ownerOf(c);
    if (owner)
        attach(c, *owner);
    else
        addStandalone(c);
}

void WorldState::attach(Collider& c, RigidBody& b) {
    c.state()->attachedTo = &b;
    b.state()->attached.push_back(&c);
    rebuild(b);
}

void WorldState::detach(Collider& c) {
    ColliderState& cs = *c.state();
    // The link is cleared and the list shortened before the rebuild, which makes the compound from
    // what is left in `attached`.
    if (RigidBody* b = std::exchange(cs.attachedTo, nullptr)) {
        eraseValue(b->state()->attached, &c);
        rebuild(*b);
    } else if (cs.standalone) {
        removeStandalone(c);
    }
}

void WorldState::addStandalone(Collider& c) {
    ColliderState& cs = *c.state();
    const bool trigger = c.isTrigger;
    cs.proxy.kind = trigger ? Proxy::Kind::Trigger : Proxy::Kind::Static;
    cs.standalone = std::make_unique<btCollisionObject>();
    btCollisionObject& co = *cs.standalone;
    co.setCollisionShape(cs.shape.get());
    co.setUserPointer(&cs.proxy);
    // With CF_NO_CONTACT_RESPONSE Bullet still finds a volume's contacts, which gatherContacts()
    // needs, but the solver does not push anything out of it.
    co.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    co.setFriction(c.friction);
    co.setRestitution(c.restitution);
    co.setWorldTransform(frameAt(c.object(), c.center));
    // A volume keeps testing its overlaps even when everything in it sleeps.
    co.forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Marks this pose as seen, so syncIn() leaves the object alone until its pose changes.
    cs.stamp.take(c.object());
    ++layout;
    world.addCollisionObject(&co, trigger ? kTriggerGroup : kStaticGroup, trigger ? kTriggerMask : kStaticMask);
    standalone.push_back(&c);
}

void WorldState::removeObject(btCollisionObject& co) {
    ++layout;
    // A rigid body is also in the dynamics world's own lists, so it has to leave by
    // removeRigidBody().
    if (btRigidBody* rb = btRigidBody::upcast(&co))
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(&co);
    // An empty world starts over from a clean broadphase, so that a scene loaded later plays the
    // same as in a fresh run.
    if (world.getNumCollisionObjects() == 0) {
        broadphase.resetPool(&dispatcher);
        solver.reset();
    }
}

void WorldState::removeStandalone(Collider& c) {
    ColliderState& cs = *c.state();
    if (!cs.standalone) return;
    // Out of the world first, then freed: Bullet holds plain pointers to the object.
    removeObject(*cs.standalone);
    cs.standalone.reset();
    eraseValue(standalone, &c);
}

void WorldState::addBody(BodyState& s, RigidBody& b) {
    if (s.inWorld) return;
    int group = kDynamicGroup, mask = kDynamicMask;
    if (b.type() == RigidBody::Type::Kinematic) group = kKinematicGroup, mask = kKinematicMask;
    if (b.type() == RigidBody::Type::Static) group = kStaticGroup, mask = kStaticMask;
    ++layout;
    // Without explicit groups Bullet would choose its own defaults, which do not match the masks
    // above. Bullet also gives the body the world's gravity here.
    world.addRigidBody(s.rb.get(), group, mask);
    s.inWorld = true;
}

void WorldState::removeBody(BodyState& s) {
    if (!s.inWorld) return;
    removeObject(*s.rb);
    s.inWorld = false;
}

// Builds a new compound from `attached`, child i for collider i. Bullet takes a body's origin as
// its centre of mass, so the children are placed relative to that: at scale 1, a centre of mass at
// height 0.5 and a collider at height 1 put the child at 0.5. Called whenever a collider joins or
// leaves.
void WorldState::rebuild(RigidBody& b) {
    BodyState& s = *b.state();
    if (!s.rb) return;
    // Bullet must not hold the body while its shape changes. applyBodySettings() puts it back at
    // the end.
    removeBody(s);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.attached.size()));
    const btTransform frame = frameAt(b.object(), b.centerOfMass());
    const btTransform inverse = frame.inverse();
    for (Collider* c : s.attached)
        compound->addChildShape(inverse * frameAt(c->object(), c->center), c->state()->shape.get());
    // The new shape is set before the old compound is freed by the move below.
    s.rb->setCollisionShape(compound.get());
    s.compound = std::move(compound);
    s.rb->setWorldTransform(frame);
    // Bullet works out a kinematic body's velocity from the difference between these two
    // transforms, so both are set and the new place does not count as motion.
    s.rb->setInterpolationWorldTransform(frame);
    s.stamp.take(b.object());
    // Velocities are kept: a body that gains or loses a collider goes on moving.
    applyBodySettings(b, false);
}

void WorldState::applyBodySettings(RigidBody& b, bool clearVelocity) {
    BodyState& s = *b.state();
    if (!s.rb) return;
    // A change of type changes the body's groups and its place in Bullet's lists, which are
    // settled on entry, so the body goes out here and comes in again below.
    removeBody(s);
    btRigidBody& rb = *s.rb;
    const int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    switch (b.type()) {
        case RigidBody::Type::Dynamic: {
            // With no shapes there is nothing to work out the inertia from, and a unit inertia is
            // used.
            btVector3 inertia(1, 1, 1);
            if (s.compound->getNumChildShapes() > 0) s.compound->calculateLocalInertia(b.mass(), inertia);
            rb.setMassProps(b.mass(), inertia);
            rb.setCollisionFlags(flags);
            break;
        }
        case RigidBody::Type::Kinematic:
            rb.setMassProps(0, btVector3(0, 0, 0));
            // Set after the mass, as in the other cases: Bullet's setMassProps() marks a body of
            // zero mass as static, and the kinematic body must not keep that flag.
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            break;
        case RigidBody::Type::Static:
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            break;
    }
    // Bullet keeps the inertia in world axes as well, which has to follow the values just set.
    rb.updateInertiaTensor();
    const glm::bvec3 fp = b.freezePosition(), fr = b.freezeRotation();
    // A factor of 0 cancels all motion along or about that world axis, so freezing y gives (1, 0,
    // 1).
    rb.setLinearFactor(btVector3(fp.x ? 0.f : 1.f, fp.y ? 0.f : 1.f, fp.z ? 0.f : 1.f));
    rb.setAngularFactor(btVector3(fr.x ? 0.f : 1.f, fr.y ? 0.f : 1.f, fr.z ? 0.f : 1.f));
    rb.setFriction(b.friction());
    rb.setRestitution(b.restitution());
    rb.setDamping(b.linearDamping_, b.angularDamping_);
    // Kinematic and static bodies are kept awake too; a dynamic one may fall asleep unless told
    // otherwise.
    const bool awake = b.type() != RigidBody::Type::Dynamic || b.neverSleep_;
    rb.forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    if (clearVelocity) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.clearForces();
        // The interpolation values are reset along with the velocities, so nothing of the old
        // motion remains in Bullet's state.
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    // A body without colliders stays out of Bullet's world, though it is live: it does not fall,
    // and syncIn() and syncOut() pass it over until a collider joins.
    if (s.live && s.compound->getNumChildShapes() > 0) addBody(s, b);
}

void WorldState::enable(CharacterBody& ch) {
    CharacterState& s = *ch.state();
    if (s.live) return;
    s.world = this;
    s.live = true;
    if (!s.proxy.serial) s.proxy.serial = serial();
    s.proxy.kind = Proxy::Kind::Character;
    s.proxy.object = &ch.object();
    s.proxy.character = &ch;
    // Bullet wants the length between the cap centres: height 1.8 and radius 0.35 give 1.1. Read
    // once here, so a later change of radius or height does not reach this shape.
    s.shape = std::make_unique<btCapsuleShape>(ch.radius, std::max(0.f, ch.height - 2 * ch.radius));
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserPointer(&s.proxy);
    // Kinematic, so dynamic bodies bounce off it and the solver does not move it.
    s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    s.object->forceActivationState(DISABLE_DEACTIVATION);
    s.object->setWorldTransform(capsuleFrame(ch));
    s.stamp.take(ch.object());
    ++layout;
    // Static and kinematic obstacles are missing from the mask because move() finds them with its
    // own sweeps; the pairs kept here serve contacts with dynamic bodies and volumes.
    world.addCollisionObject(s.object.get(), kCharacterGroup, kDynamicGroup | kTriggerGroup);
    characters.push_back(&ch);
}

void WorldState::disable(CharacterBody& ch) {
    CharacterState& s = *ch.state();
    if (!s.live) return;
    s.live = false;
    // Leaves the world before the object and then its shape are freed, as each is still in use by
    // the one before.
    removeObject(*s.object);
    s.object.reset();
    s.shape.reset();
    s.grounded = false;
    eraseValue(characters, &ch);
}

// ---- stepping -----------------------------------------------------------------------------

namespace {

// What an object's bounds are worked out from and what they came to: its pose (the basis's rows
// and the origin) and its entry's bounds, x y z each.
std::array<const btVector3*, 6> boundsFrom(const btCollisionObject& co, const btBroadphaseProxy& e) {
    // Six vectors of three floats make the 18 values that Proxy::Bounds stores.
    const btTransform& t = co.getWorldTransform();
    return {&t.getBasis()[0], &t.getBasis()[1], &t.getBasis()[2], &t.getOrigin(), &e.m_aabbMin, &e.m_aabbMax};
}

// Whether Bullet's setAabb would be given the bounds its entry holds now; if so, does what it does
// with them: the entry's leaf already holds them (no tree update, no new pairs), so it only
// counts the call and moves the entry to the front of the current stage's list.
bool keepBounds(btDbvtBroadphase& bp, btCollisionObject& co, const Proxy::Bounds& k) {
    if (!k.known || co.getCollisionShape() != k.shape) return false;
    auto* e = static_cast<btDbvtProxy*>(co.getBroadphaseHandle());
    if (!e || e->stage == btDbvtBroadphase::STAGECOUNT) return false;  // in the fixed set: setAabb moves it
    const auto now = boundsFrom(co, *e);
    // Compared as bits, so 0 and -0 count as different and lead to a plain update. The fourth
    // float of each vector is padding and is left out.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::memcmp(now[i]->m_floats, &k.bits[3 * i], 3 * sizeof(float)) != 0) return false;
    // The leaf's box may be larger than the bounds; as long as it holds them, Bullet would not
    // move the leaf.
    if (!e->leaf->volume.Contain(btDbvtVolume::FromMM(e->m_aabbMin, e->m_aabbMax))) return false;
    ++bp.m_updates_call;
    btDbvtProxy*& from = bp.m_stageRoots[e->stage];
    // Takes the entry out of its doubly linked list; without one before it, it was the head, and
    // the list now starts at the next.
    if (e->links[0])
        e->links[0]->links[1] = e->links[1];
    else
        from = e->links[1];
    if (e->links[1]) e->links[1]->links[0] = e->links[0];
    // Read after the entry is out, so this also works when it goes back into the list it came
    // from.
    btDbvtProxy*& to = bp.m_stageRoots[bp.m_stageCurrent];
    e->links[0] = nullptr;
    e->links[1] = to;
    if (to) to->links[0] = e;
    to = e;
    e->stage = bp.m_stageCurrent;
    return true;
}

// Saved from the entry after Bullet's update, so the next step compares with what the broadphase
// really holds. An object without an entry is marked unknown and gets updated.
void takeBounds(const btCollisionObject& co, Proxy::Bounds& k) {
    const btBroadphaseProxy* e = co.getBroadphaseHandle();
    k.known = e != nullptr;
    if (!e) return;
    const auto now = boundsFrom(co, *e);
    for (std::size_t i = 0; i < now.size(); ++i) std::memcpy(&k.bits[3 * i], now[i]->m_floats, 3 * sizeof(float));
    k.shape = co.getCollisionShape();
}

}  // namespace

void DynamicsWorld::updateAabbs() {
    auto& bp = static_cast<btDbvtBroadphase&>(*getBroadphase());
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* co = m_collisionObjects[i];
        // Bullet's own rule: sleeping objects keep their bounds unless all updates are forced.
        if (!m_forceUpdateAllAabbs && !co->isActive()) continue;
        // The short cut is for static objects that have a Proxy to store the bounds in; everything
        // else takes Bullet's update.
        Proxy* p = co->isStaticObject() ? proxyOf(co) : nullptr;
        if (p && keepBounds(bp, *co, p->bounds)) continue;
        updateSingleAabb(co);
        if (p) takeBounds(*co, p->bounds);
    }
}

void WorldState::syncIn() {
    for (RigidBody* b : bodies) {
        BodyState& s = *b->state();
        if (!s.inWorld) continue;
        btRigidBody& rb = *s.rb;
        // Taken before the simulation, as pointVelocity() needs the speeds from before any impact.
        s.preVelocity = toGlm(rb.getLinearVelocity());
        s.preAngular = toGlm(rb.getAngularVelocity());
        // Just the world transform is set, not the interpolation one: the gap between them is what
        // becomes velocity, so the body carries and pushes what it touches.
        if (s.glideTo && b->type() == RigidBody::Type::Kinematic) {
            rb.setWorldTransform(*s.glideTo);  // Bullet turns the change into the body's velocity
        } else if (!s.stamp.matches(b->object())) {
            // The object was moved by something other than the last step, which counts as a jump
            // and not as motion. Both transforms are set, and a dynamic body loses its speed and
            // is woken so that it reacts to its new place.
            const btTransform f = frameAt(b->object(), b->centerOfMass());
            rb.setWorldTransform(f);
            rb.setInterpolationWorldTransform(f);
            if (b->type() == RigidBody::Type::Dynamic) {
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                rb.activate(true);
            }
            // Needed here because bounds are not forced for all objects, and a sleeping one would
            // otherwise keep its old ones.
            world.updateSingleAabb(&rb);
            s.stamp.take(b->object());
        }
        // Forces gathered since the last step go in at once. A sleeping body is woken, as Bullet
        // would not move it otherwise.
        if (b->type() == RigidBody::Type::Dynamic && (s.force != glm::vec3(0) || s.torque != glm::vec3(0))) {
            rb.applyCentralForce(toBt(s.force));
            rb.applyTorque(toBt(s.torque));
            rb.activate(true);
        }
        // Each push counts for one step. Bodies outside Bullet's world were skipped above and keep
        // theirs.
        s.force = s.torque = glm::vec3(0);
    }
    // Nothing moves during this pass: colliders of one parent (listed together, as they were
    // built) share the parent's world pose version instead of each walking up for it.
    const Object* lastParent = nullptr;
    uint64_t parentVersion = 0;
    for (Collider* c : standalone) {
        ColliderState& cs = *c->state();
        const Object& o = c->object();
        const Object* parent = o.parent();
        if (parent != lastParent) {
            lastParent = parent;
            parentVersion = parent ? parent->worldPoseVersion() : 0;
        }
        // The stamp holds a world pose version, and the newer of the object's own and its parent's
        // is that version. With 5 for the object, 9 for the parent and 7 in the stamp, the parent
        // has moved and the collider follows.
        if (cs.stamp.matches(std::max(o.poseVersion(), parentVersion))) continue;
        // Position and rotation are read again; the scale in the shape is not.
        cs.standalone->setWorldTransform(frameAt(c->object(), c->center));
        world.updateSingleAabb(cs.standalone.get());
        cs.stamp.take(c->object());
    }
    for (CharacterBody* ch : characters) {
        CharacterState& s = *ch->state();
        // move() takes the stamp itself, so this finds characters whose object was moved in
        // another way.
        if (s.stamp.matches(ch->object())) continue;
        s.object->setWorldTransform(capsuleFrame(*ch));
        world.updateSingleAabb(s.object.get());
        s.stamp.take(ch->object());
    }
}

void WorldState::syncOut() {
    for (RigidBody* b : bodies) {
        BodyState& s = *b->state();
        if (!s.inWorld) continue;
        const bool glided = s.glideTo.has_value();
        s.glideTo.reset();
        // Written back are bodies that glided and dynamic ones that are awake. Others have not
        // been moved by Bullet, and touching their objects would change the pose version for
        // nothing.
        if (!glided && !(b->type() == RigidBody::Type::Dynamic && s.rb->isActive())) continue;
        const btTransform& t = s.rb->getWorldTransform();
        Object& o = b->object();
        const glm::quat q = toGlm(t.getRotation());
        // Bullet's origin is the centre of mass, so its offset has to come off again, scaled and
        // turned. At scale 2 and no rotation, an offset of 0.5 in height becomes 1, and a body at
        // height 3 puts its object at 2.
        const glm::vec3 com = worldScale(o) * b->centerOfMass();
        o.setRotation(q);
        o.setPosition(toGlm(t.getOrigin()) - q * com);
        // Taken after both writes, or the next syncIn() would see them as a jump and stop the
        // body.
        s.stamp.take(o);
    }
}

// Turns Bullet's manifolds into one Contact for each pair of objects, with volumes and solids kept
// apart by the key. Only the deepest point of a manifold is used.
void WorldState::gatherContacts(std::map<ContactKey, Contact>& out) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getInternalManifoldPointer()[i];
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const Proxy* pa = proxyOf(m->getBody0());
        const Proxy* pb = proxyOf(m->getBody1());
        if (!pa || !pb) continue;
        const bool trigger = pa->kind == Proxy::Kind::Trigger || pb->kind == Proxy::Kind::Trigger;
        if (pa->kind == Proxy::Kind::Trigger && pb->kind == Proxy::Kind::Trigger) continue;
        // A solid contact is reported when at least one side is a dynamic body; with volumes that
        // does not matter.
        if (!trigger && !isDynamic(*pa) && !isDynamic(*pb)) continue;
        int deepest = 0;
        for (int j = 1; j < points; ++j)
            if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        // A volume needs a real overlap, while solids may be up to kTouch apart: a gap of 0.005
        // counts as a collision but not as being inside a volume.
        if (trigger ? pt.getDistance() >= 0 : pt.getDistance() > kTouch) continue;

        Object* oa = pa->object;
        Object* ob = pb->object;
        btVector3 normal = pt.m_normalWorldOnB;  // from b toward a
        const auto ida = std::pair(oa->handleIndex(), oa->handleGeneration());
        const auto idb = std::pair(ob->handleIndex(), ob->handleGeneration());
        // The lower handle goes first, so a pair has one key whichever way round Bullet lists it.
        // Otherwise a change of sides between steps would look like an exit and an enter.
        const bool swap = idb < ida;
        if (swap) {
            std::swap(oa, ob);
            normal = -normal;
        }
        const ContactKey key{trigger, oa->handleIndex(), oa->handleGeneration(), ob->handleIndex(),
                             ob->handleGeneration()};
        // The lower serial fills the upper half: serials 7 and 3 give 3 above and 7 below. Sorting
        // by this follows the order in which the components first entered the world.
        const uint64_t order = (uint64_t{std::min(pa->serial, pb->serial)} << 32) | std::max(pa->serial, pb->serial);
        auto [it, fresh] = out.try_emplace(key);
        Contact& c = it->second;
        // When several colliders of the two objects touch, the pair with the lowest order speaks
        // for them, so the result does not hang on the order of the manifolds.
        if (!fresh && c.order <= order) continue;
        const btVector3 at = pt.getPositionWorldOnB();
        // Uses the sides as Bullet gave them, not the swapped ones; the length of the difference
        // is the same either way.
        const glm::vec3 rel = pointVelocity(*pa, at) - pointVelocity(*pb, at);
        c = {order, Ref<Object>(oa), Ref<Object>(ob), toGlm(at), toGlm(normal), glm::length(rel)};
    }
}

namespace {

template <class Hook>
void callHooks(const Ref<Object>& self, Hook&& hook) {
    // An earlier hook may have destroyed or hidden the object, so it is looked up afresh for each
    // contact.
    Object* o = self.get();
    if (!o || !o->shown()) return;
    // Components added by a hook are not called this time, and the second test in the loop covers
    // a list that got shorter. An index is used because adding may move the list in memory.
    const std::size_t n = o->components().size();
    for (std::size_t i = 0; i < n && i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (c->activeAndEnabled()) hook(*c);
    }
}

void triggerCall(const Ref<Object>& self, const Ref<Object>& other, bool enter) {
    if (!other.get()) return;
    callHooks(self, [&](Component& c) {
        // Looked up again before every hook, since the one before may have destroyed the other
        // object.
        if (Object* o = other.get()) enter ? c.onTriggerEnter(*o) : c.onTriggerExit(*o);
    });
}

}  // namespace

// Compares this step's contacts with those of the last one and calls hooks for the differences. A
// contact that goes on calls nothing, and the end of a solid contact is not reported.
void WorldState::deliver(const std::map<ContactKey, Contact>& now) {
    std::vector<Contact> exits, enters, hits;
    for (const auto& [k, c] : contacts)
        if (k.trigger && !now.count(k)) exits.push_back(c);
    for (const auto& [k, c] : now)
        if (!contacts.count(k)) (k.trigger ? enters : hits).push_back(c);
    // Stored before any hook runs. The loops below go over local copies, so hooks are free to
    // change the world.
    contacts = now;
    auto byOrder = [](const Contact& x, const Contact& y) { return x.order < y.order; };
    // The maps are sorted by handle; sorting by order puts the hooks in the order of the serials.
    std::sort(exits.begin(), exits.end(), byOrder);
    std::sort(enters.begin(), enters.end(), byOrder);
    std::sort(hits.begin(), hits.end(), byOrder);
    for (const Contact& c : exits) {
        triggerCall(c.a, c.b, false);
        triggerCall(c.b, c.a, false);
    }
    for (const Contact& c : enters) {
        triggerCall(c.a, c.b, true);
        triggerCall(c.b, c.a, true);
    }
    for (const Contact& c : hits) {
        // Each side gets the other object and a normal pointing toward itself: the stored one
        // points from b toward a, so b gets it reversed.
        const Collision toA{c.b, c.point, c.normalOnB, c.relativeSpeed};
        const Collision toB{c.a, c.point, -c.normalOnB, c.relativeSpeed};
        // Skipped when the other object has gone in the meantime, as the Collision refers to it.
        if (c.b.get()) callHooks(c.a, [&](Component& comp) { comp.onCollisionEnter(toA); });
        if (c.a.get()) callHooks(c.b, [&](Component& comp) { comp.onCollisionEnter(toB); });
    }
}

void WorldState::step(float dt) {
    if (dt <= 0) return;
    // Raised here for the objects syncIn() moves, and again after the simulation for those Bullet
    // moves, so a list of leaves from before the step is no longer used.
    ++layout;
    syncIn();
    // With 0 as the number of substeps Bullet makes a single step of exactly dt instead of fixed
    // steps with interpolation.
    world.stepSimulation(dt, 0, dt);
    ++layout;
    syncOut();
    std::map<ContactKey, Contact> now;
    gatherContacts(now);
    // Last, so the hooks see the poses after the step.
    deliver(now);
}

namespace {

// Leaves this far beyond a box are never among those a query within the box meets, rounding and all.
constexpr float kBatchMargin = 0.5f;

struct LeafList : btDbvt::ICollide {
    std::vector<const btDbvtNode*>& out;
    explicit LeafList(std::vector<const btDbvtNode*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
};

// Both of the broadphase's trees, in the order its ray test walks them, each depth first as that
// test goes: every leaf a ray or sweep within the box meets is here, in the order it meets them.
void collectLeaves(const btDbvtBroadphase& bp, const btVector3& lo, const btVector3& hi,
                   std::vector<const btDbvtNode*>& out) {
    out.clear();
    const btVector3 m(kBatchMargin, kBatchMargin, kBatchMargin);
    // The box is widened on every side, so a leaf that rounding would let a query at the edge
    // touch is still in the list.
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - m, hi + m);
    LeafList list(out);
    for (const btDbvt& tree : bp.m_sets) tree.collideTV(tree.m_root, box, list);
}

// What btCollisionWorld::convexSweepTest sets up for its broadphase walk, and what it does with
// each leaf the walk meets.
struct UprightSweep : btBroadphaseRayCallback {
    UprightSweep(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                 btCollisionWorld::ConvexResultCallback& cb)
        : shape(shape), from(btQuaternion::getIdentity(), from), to(btQuaternion::getIdentity(), to), cb(cb) {
        const btVector3 unnormalized = to - from;
        const btVector3 dir = unnormalized.fuzzyZero() ? btVector3(0, 0, 0) : unnormalized.normalized();
        for (int k = 0; k < 3; ++k) {
            // A component of zero gets a huge reciprocal in place of a division by zero, as
            // Bullet's box test expects.
            m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0.0;
        }
        // The sweep's length, since dir is its unit vector: boxes further away are not tested.
        m_lambda_max = dir.dot(unnormalized);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;  // nothing comes before the start
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb.needsCollision(co->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(&shape, from, to, co, co->getCollisionShape(), co->getWorldTransform(),
                                                cb, 0);
        return true;
    }
    const btConvexShape& shape;
    const btTransform from, to;
    btCollisionWorld::ConvexResultCallback& cb;
};

}  // namespace

void WorldState::leavesAbout(const btVector3& lo, const btVector3& hi, Leaves& into) const {
    // The layout is stored with the box, and sweepUpright() checks both before it trusts the list.
    into.layout = layout;
    into.lo = lo;
    into.hi = hi;
    collectLeaves(broadphase, lo, hi, into.nodes);
}

void WorldState::sweepUpright(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                              btCollisionWorld::ConvexResultCallback& cb, const Leaves* near) {
    // Bullet widens the shape's box by the turn between the two ends: there is none.
    btVector3 shapeMin, shapeMax;
    shape.getAabb(btTransform::getIdentity(), shapeMin, shapeMax);
    UprightSweep walk(shape, from, to, cb);
    // The box swept over by the whole shape, not just its centre: both ends, widened by the
    // shape's extents.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    lo += shapeMin;
    hi += shapeMax;
    // The list serves when nothing has changed since it was taken and the swept box lies fully
    // inside its box. Otherwise leaves could be missing, and the broadphase is walked.
    const bool covered = near && near->layout == layout && near->lo.x() <= lo.x() && near->lo.y() <= lo.y() &&
                         near->lo.z() <= lo.z() && hi.x() <= near->hi.x() && hi.y() <= near->hi.y() &&
                         hi.z() <= near->hi.z();
    if (!covered) {
        broadphase.rayTest(from, to, walk, shapeMin, shapeMax);
        return;
    }
    // The test btDbvt::rayTestInternal puts each node to, on the leaves alone: their parents hold
    // them, so the walk reaches every leaf that passes it.
    for (const btDbvtNode* leaf : near->nodes) {
        // Widening the leaf by the shape's extents turns the sweep into a ray of its centre. A
        // leaf from 2 to 3 and a shape from -0.35 to 0.35 give 1.65 to 3.35.
        const btVector3 bounds[2] = {leaf->volume.Mins() - shapeMax, leaf->volume.Maxs() - shapeMin};
        btScalar tmin = 1;
        if (btRayAabb2(from, walk.m_rayDirectionInverse, walk.m_signs, bounds, tmin, 0, walk.m_lambda_max))
            walk.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
}

std::optional<WorldState::SweepHit> WorldState::sweep(const btConvexShape& shape, const btVector3& from,
                                                      const btVector3& to, const Object* ignore,
                                                      const Leaves* near) {
    // Below a length of about 1e-6 there is no usable direction, and SweepCallback would normalise
    // a zero vector.
    if ((to - from).length2() < 1e-12f) return std::nullopt;
    QueryFilter f;
    f.ignore = ignore;
    SweepCallback cb(from, to, f);
    cb.ignoreSeparating = true;
    sweepUpright(shape, from, to, cb, near);
    if (!cb.hasHit()) return std::nullopt;
    return SweepHit{cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized(), cb.m_hitPointWorld};
}

std::optional<btVector3> WorldState::surfaceNormal(const btVector3& from, const btVector3& to,
                                                   const Object* ignore) const {
    QueryFilter f;
    f.ignore = ignore;
    RayCallback cb(from, to, f);
    world.rayTest(from, to, cb);
    // Must come before hasHit(), which does not know of the exact hits until then.
    cb.finish();
    if (!cb.hasHit()) return std::nullopt;
    return cb.m_hitNormalWorld.normalized();
}

std::optional<btVector3> WorldState::penetration(btCollisionObject& co, const Object* ignore) {
    QueryFilter f;
    f.ignore = ignore;
    // Tested where the object's transform stands now, so a caller that moves it step by step sets
    // the transform before each call, as CharacterBody::move() does.
    PenetrationCallback cb(&co, f);
    world.contactTest(&co, cb);
    // Still 0 when nothing overlaps, and then there is no push to give.
    if (cb.deepest >= 0) return std::nullopt;
    return cb.push;
}

}  // namespace physics

// ---- PhysicsWorld -------------------------------------------------------------------------

using physics::toBt;
using physics::toGlm;

namespace {

// Debian's Bullet zeroes each of its allocations twice: its default aligned allocator takes the
// memory from calloc and then clears it again. Bullet's memory comes from here instead: from
// calloc, cleared once, aligned and freed as the default one does (the real block's address
// just before the aligned one), so blocks of either allocator may be freed by the other.
void* zeroedAligned(size_t size, int alignment) {
    const auto align = static_cast<std::uintptr_t>(alignment);
    // Room for the block, for the pointer kept before it, and for the largest shift alignment can
    // need.
    char* real = static_cast<char*>(std::calloc(size + sizeof(void*) + align - 1, 1));
    if (!real) return nullptr;
    // Rounds up to the next aligned address that leaves space for the pointer; the alignment must
    // be a power of two. With 8-byte pointers, alignment 16 and a real block at 1000, 1023 rounds
    // down to 1008, and the pointer fills 1000 to 1007.
    const auto at = (reinterpret_cast<std::uintptr_t>(real) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(at)[-1] = real;
    return reinterpret_cast<void*>(at);
}

void freeAligned(void* p) {
    // The address calloc returned is in the slot just before the block, and that is the one free()
    // needs.
    if (p) std::free(static_cast<void**>(p)[-1]);
}

std::unique_ptr<physics::WorldState> newWorldState() {
    // A static local, so the allocator is set once for the whole process, and before the first
    // WorldState makes any Bullet object.
    static const bool allocator = (btAlignedAllocSetCustomAligned(zeroedAligned, freeAligned), true);
    (void)allocator;
    return std::make_unique<physics::WorldState>();
}

}  // namespace

PhysicsWorld::PhysicsWorld() : state_(newWorldState()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    PhysicsWorld& w = engine.ensureService<PhysicsWorld>();
    engine.setPhysics(&w);
    return w;
}

void PhysicsWorld::step(float dt) { state_->step(dt); }

namespace {
// What a ray or a sweep reports of the body it stopped at.
RayHit hitOf(const btCollisionObject* body, Collider* collider, const btVector3& point, const btVector3& normal,
             float distance) {
    // Not null here: accepts() has turned away every object without a Proxy.
    const physics::Proxy* p = physics::proxyOf(body);
    RayHit hit;
    hit.object = p->object;
    hit.collider = collider;
    // For a body the collider may be on a child object, so both are reported; a character has no
    // collider and gives its own object twice.
    hit.colliderObject = collider ? &collider->object() : p->object;
    hit.point = toGlm(point);
    hit.normal = glm::normalize(toGlm(normal));
    hit.distance = distance;
    return hit;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::castAlone(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                              const QueryFilter& filter) const {
    const float len = glm::length(direction);
    // Written as negations so that values that are not numbers are turned away together with zero
    // and negative ones.
    if (!(len > 1e-6f) || !(maxDistance > 0)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    physics::RayCallback cb(from, to, filter);
    state_->world.rayTest(from, to, cb);
    cb.finish();
    if (!cb.hasHit()) return std::nullopt;
    // The direction has unit length, so the fraction of the ray times its length is the distance:
    // 0.25 of 8 is 2.
    return hitOf(cb.m_collisionObject, cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

namespace {
// A ray this short shares a walk of the broadphase with the short rays cast after it, before
// anything moves, within this much of it (a truck's sensors at its two ends, in one frame).
constexpr float kNearRay = 6.f;
constexpr float kNearRoom = 14.f;
}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            const QueryFilter& filter) const {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(maxDistance > 0)) return std::nullopt;
    // A long ray would gather leaves from a large box for little use, so it walks the broadphase
    // alone.
    if (!(maxDistance <= kNearRay)) return castAlone(origin, direction, maxDistance, filter);
    const glm::vec3 end = origin + direction / len * maxDistance;
    // Fills the shared batch again when the ray leaves its box or the layout has changed. The box
    // reaches kNearRoom beyond this ray, so short rays cast nearby afterwards find it ready.
    if (!near_.covers(origin, end, state_->layout)) {
        const glm::vec3 room(kNearRoom);
        rayBatch(glm::min(origin, end) - room, glm::max(origin, end) + room, near_);
    }
    return near_.raycast(origin, direction, maxDistance, filter);
}

bool RayBatch::covers(glm::vec3 from, glm::vec3 to, uint64_t layout) const {
    auto inside = [&](glm::vec3 p) {
        return glm::all(glm::greaterThanEqual(p, lo_)) && glm::all(glm::lessThanEqual(p, hi_));
    };
    // A box is convex, so a ray with both ends inside lies inside all the way. A batch that has
    // not been filled has no world and covers nothing.
    return world_ && layout_ == layout && inside(from) && inside(to);
}

void PhysicsWorld::rayBatch(glm::vec3 lo, glm::vec3 hi, RayBatch& into) const {
    // The batch keeps a plain pointer to this world for its fallback casts, so the world must
    // outlive its use.
    into.world_ = this;
    into.layout_ = state_->layout;
    into.lo_ = lo;
    into.hi_ = hi;
    physics::collectLeaves(state_->broadphase, toBt(lo), toBt(hi), into.leaves_);
}

std::optional<RayHit> RayBatch::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                        const QueryFilter& filter) const {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(maxDistance > 0)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const glm::vec3 end = origin + dir * maxDistance;
    if (!world_) return std::nullopt;
    // A batch that is out of date or too small still gives a right answer, at the price of a walk
    // of its own.
    if (!covers(origin, end, world_->state_->layout)) return world_->castAlone(origin, direction, maxDistance, filter);
    const btVector3 from = toBt(origin), to = toBt(end);
    // What btCollisionWorld::rayTest sets up for its broadphase walk, and how it tests a leaf.
    btVector3 rayDir = to - from;
    rayDir.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int k = 0; k < 3; ++k) {
        inverse[k] = rayDir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[k];
        // A tiny component can overflow: 1 / 1e-40 is beyond a float. Infinity could upset the box
        // test, so such a ray goes the ordinary way.
        if (!std::isfinite(inverse[k])) return world_->castAlone(origin, direction, maxDistance, filter);
        signs[k] = inverse[k] < btScalar(0);
    }
    const btScalar lambdaMax = rayDir.dot(to - from);
    btTransform fromFrame, toFrame;
    fromFrame.setIdentity();
    fromFrame.setOrigin(from);
    toFrame.setIdentity();
    toFrame.setOrigin(to);
    physics::RayCallback cb(from, to, filter);
    for (const btDbvtNode* leaf : leaves_) {
        const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
        btScalar tmin = 1;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
        if (cb.m_closestHitFraction == btScalar(0)) continue;  // a hit at the start ends the search
        auto* co = static_cast<btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
        // The exact shape tests happen inside needsCollision(); Bullet's test below it runs for
        // the shapes they do not cover.
        if (cb.needsCollision(co->getBroadphaseHandle()))
            btCollisionWorld::rayTestSingle(fromFrame, toFrame, co, co->getCollisionShape(), co->getWorldTransform(),
                                            cb);
    }
    cb.finish();
    if (!cb.hasHit()) return std::nullopt;
    return hitOf(cb.m_collisionObject, cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

std::optional<RayHit> PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                               const QueryFilter& filter) const {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    btSphereShape sphere(radius);
    // Passing the radius lets the callback skip what the sphere starts deep inside, such as the
    // capsule a camera looks out of.
    physics::SweepCallback cb(from, to, filter, radius);
    state_->sweepUpright(sphere, from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    // This is how far the sphere's centre travels, not the distance to the contact point: radius
    // 0.5 toward a wall 5 ahead gives 4.5.
    return hitOf(cb.m_hitCollisionObject, cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(state_->world.getGravity()); }
// Bullet passes the new value on to the bodies awake now, and a body that enters later gets it in
// addBody().
void PhysicsWorld::setGravity(glm::vec3 g) { state_->world.setGravity(toBt(g)); }
btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return state_->world; }

}  // namespace cs
