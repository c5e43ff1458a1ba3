#include "game/actors/traffic.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/actors/scenery_motion.h"

namespace cs {

namespace {
// Things that may come and go: bodies that are not static, and characters. Walls, boxes and
// the ground never hold traffic up.
bool moves(const Object& o) {
    if (o.get<CharacterBody>()) return true;
    const RigidBody* b = o.get<RigidBody>();
    return b && b->type() != RigidBody::Type::Static;
}
}  // namespace

void GiveWay::fixedUpdate() {
    auto* follower = object().get<pathFollower>();
    if (!follower) return;
    // Staggered by the object's own number, so a street of cars spreads its looks over the steps.
    if ((step_++ + static_cast<int>(object().handleIndex())) % std::max(1, lookEvery) != 0) return;
    waiting_ = false;
    if (const PhysicsWorld* world = PhysicsWorld::of(engine())) {
        QueryFilter filter;
        filter.ignore = &object();
        filter.accept = moves;
        const Object& self = object();
        glm::vec3 ahead = self.forward();
        ahead.y = 0;
        if (glm::length(ahead) > 1e-4f)
            waiting_ = world->sphereCast(self.position() + glm::vec3(0, height, 0), radius, ahead, lookAhead, filter)
                           .has_value();
    }
    follower->speed = waiting_ ? 0 : cruiseSpeed;
}

void GiveWay::describe(nlohmann::json& out) const { out["waiting"] = waiting_; }

}  // namespace cs
