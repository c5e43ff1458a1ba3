#include "engine/physics/character_body.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace cs {

using physics::toBt;
using physics::toGlm;

CharacterBody::CharacterBody() : state_(std::make_unique<physics::CharacterState>()) {}

CharacterBody::~CharacterBody() {
    if (state_->world) state_->world->disable(*this);
}

void CharacterBody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->state().enable(*this);
}

void CharacterBody::onDisable() {
    if (state_->world) state_->world->disable(*this);
}

bool CharacterBody::isGrounded() const { return state_->grounded; }
glm::vec3 CharacterBody::velocity() const { return state_->velocity; }
unsigned CharacterBody::lastContacts() const { return state_->contacts; }

unsigned CharacterBody::move(glm::vec3 displacement) {
    physics::CharacterState& s = *state_;
    Object& o = object();
    const float dt = engine().clock().deltaTime();
    const glm::vec3 start = o.position();
    if (!s.live || !s.world) {
        o.translate(displacement);
        s.velocity = dt > 0 ? displacement / dt : glm::vec3(0);
        return s.contacts = None;
    }
    physics::WorldState& w = *s.world;
    const btVector3 up(0, 1, 0);
    const float minUpDot = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
    btVector3 c = physics::capsuleFrame(*this).getOrigin();
    auto place = [&] { s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), c)); };
    struct WorldStateHit {
        float distance;  // how far it may go
        bool walkable;
        float height;  // of the contact point
    };

    // Out of whatever moved into the capsule since the last move.
    for (int i = 0; i < 4; ++i) {
        place();
        auto push = w.penetration(*s.object, &o);
        if (!push) break;
        c += *push;
    }

    unsigned contacts = None;
    const btVector3 along(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    const bool wasGrounded = s.grounded;
    s.grounded = false;

    // Every sweep below stays about here (a sweep that would not is walked alone): one walk of
    // the broadphase for them all.
    {
        btVector3 shapeMin, shapeMax;
        s.shape->getAabb(btTransform::getIdentity(), shapeMin, shapeMax);
        const float slack = 4 * skinWidth + 0.05f;
        const float across = along.length() + slack;
        const float rise = std::max(vertical, 0.f) + std::max(stepOffset, 0.f) + slack;
        const float fall = std::max(-vertical, 0.f) + std::max(stepOffset, 0.f) + slack;
        w.leavesAbout(c + shapeMin - btVector3(across, fall, across), c + shapeMax + btVector3(across, rise, across),
                      s.near);
    }
    auto sweep = [&](const btVector3& to) { return w.sweep(*s.shape, c, to, &o, &s.near); };

    // Up first when jumping.
    if (vertical > 0) {
        float climbed = vertical;
        if (auto hit = sweep(c + up * vertical)) {
            climbed = std::max(0.f, hit->fraction * vertical - skinWidth);
            contacts |= Above;
        }
        c += up * climbed;
    }

    // Along, sliding over walls and walking up walkable slopes. `blocked`: a wall stopped it.
    struct Slide {
        btVector3 end;
        bool blocked = false;
    };
    auto slide = [&](btVector3 from) {
        Slide r{from};
        btVector3 remaining = along;
        for (int i = 0; i < 4 && remaining.length2() > 1e-12f; ++i) {
            auto hit = w.sweep(*s.shape, r.end, r.end + remaining, &o, &s.near);
            if (!hit) {
                r.end += remaining;
                break;
            }
            // To the contact, then a skin's width back out along the surface's normal, so that
            // a glancing hit keeps all of its sideways motion.
            btVector3 n = hit->normal;
            r.end += remaining * hit->fraction + n * skinWidth;
            remaining *= 1 - hit->fraction;
            if (n.dot(up) < minUpDot) {
                r.blocked = true;  // a wall: slide sideways along it, never up it
                n.setY(0);
                if (n.length2() < 1e-8f) break;
                n.normalize();
            }
            remaining -= n * remaining.dot(n);
        }
        return r;
    };
    auto ground = [&](const btVector3& from, float reach) -> std::optional<WorldStateHit> {
        if (reach <= 0) return std::nullopt;
        auto hit = w.sweep(*s.shape, from, from - up * reach, &o, &s.near);
        if (!hit) return std::nullopt;
        bool walkable = hit->normal.dot(up) >= minUpDot;
        if (!walkable && hit->normal.dot(up) > 0) {
            // Resting on an edge gives a steep contact normal; the surface just beyond the edge,
            // away from the capsule's axis, tells a step's top from a steep slope.
            btVector3 out = hit->point - from;
            out.setY(0);
            if (out.length2() > 1e-8f) {
                const btVector3 probe = hit->point + out.normalized() * 0.02f + up * 0.05f;
                if (auto n = w.surfaceNormal(probe, probe - up * 0.1f, &o)) walkable = n->dot(up) >= minUpDot;
            }
        }
        return WorldStateHit{std::max(0.f, hit->fraction * reach - skinWidth), walkable, hit->point.y()};
    };
    // Progress in the direction of the move.
    const btVector3 heading = along.length2() > 1e-12f ? along.normalized() : btVector3(0, 0, 0);
    auto horizontalGain = [&](const btVector3& to) { return (to - c).dot(heading); };

    const Slide flat = slide(c);
    if (flat.blocked) contacts |= Sides;
    bool stepped = false;
    if (flat.blocked && wasGrounded && vertical <= 0 && stepOffset > 0) {
        // Try the same move from a step higher: kept only if it lands on walkable ground further on.
        float lift = stepOffset;
        if (auto hit = sweep(c + up * stepOffset)) lift = std::max(0.f, hit->fraction * stepOffset - skinWidth);
        const Slide high = slide(c + up * lift);
        auto landing = ground(high.end, lift + skinWidth);
        const float foot = c.y() - height / 2;
        if (landing && landing->walkable && landing->height <= foot + stepOffset + 1e-3f &&
            horizontalGain(high.end) > horizontalGain(flat.end) + 1e-4f) {
            c = high.end - up * landing->distance;
            stepped = s.grounded = true;
            contacts |= Below;
        }
    }
    if (!stepped) {
        c = flat.end;
        // Fall, and keep to the ground when walking down slopes and steps.
        const float drop = std::max(-vertical, 0.f);
        const float snap = wasGrounded && vertical <= 0 ? stepOffset : 0.f;
        if (auto hit = ground(c, drop + snap)) {
            if (hit->walkable) {
                c -= up * hit->distance;
                s.grounded = true;
                contacts |= Below;
            } else {
                c -= up * std::min(hit->distance, drop);
                contacts |= Sides;
            }
        } else {
            c -= up * drop;
        }
    }

    place();
    ++w.layout;
    w.world.updateSingleAabb(s.object.get());
    o.setPosition(toGlm(c) - o.rotation() * center);
    s.stamp.take(o);
    s.velocity = dt > 0 ? (o.position() - start) / dt : glm::vec3(0);
    return s.contacts = contacts;
}

unsigned CharacterBody::simpleMove(glm::vec3 velocity) {
    physics::CharacterState& s = *state_;
    const float dt = engine().clock().deltaTime();
    const float g = s.world ? static_cast<float>(-s.world->world.getGravity().y()) : 9.81f;
    s.fallSpeed = (s.grounded ? 0.f : s.fallSpeed) + g * dt;
    return move({velocity.x * dt, -s.fallSpeed * dt, velocity.z * dt});
}

}  // namespace cs
