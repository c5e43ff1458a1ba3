// Traffic that gives way: a car on its path follower waits while something that moves stands in
// front of it, and takes no notice of walls and boxes.
#include "game/actors/traffic.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/actors/scenery_motion.h"
#include "support/game_harness.h"

namespace cs::test {

class GiveWayTest : public GameHarness {
protected:
    void SetUp() override {
        engine.addScene("t", [](Engine& e) { PhysicsWorld::install(e); });
        engine.loadSceneNow(0);
        frames(1);
    }
    Object& waypoint(const std::string& name, glm::vec3 at) {
        Object& o = engine.world().create(name);
        o.setPosition(at);
        return o;
    }
    // A car heading along +z from the origin toward a far waypoint.
    GiveWay& car() {
        Object& c = engine.world().create("car");
        auto& f = c.add<pathFollower>();
        f.path.add(&waypoint("far", {0, 0, 100}));
        auto& g = c.add<GiveWay>();
        g.cruiseSpeed = 6;
        return g;
    }
};

TEST_F(GiveWayTest, ACarWaitsForWhatMovesInFrontAndIgnoresWhatStands) {
    enum class Kind { Dynamic, Kinematic, Character, Static, Behind };
    struct Case {
        Kind kind;
        bool waits;
    };
    for (const Case c : {Case{Kind::Dynamic, true}, Case{Kind::Kinematic, true}, Case{Kind::Character, true},
                         Case{Kind::Static, false}, Case{Kind::Behind, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        engine.loadSceneNow(0);
        frames(1);
        GiveWay& way = car();
        Object& other = engine.world().create("other");
        other.setPosition({0.8f, 1, c.kind == Kind::Behind ? -6.f : 6.f});
        switch (c.kind) {
            case Kind::Dynamic:
            case Kind::Behind:
                other.add<RigidBody>(RigidBody::Type::Dynamic, 9000.f).setFreezePosition({true, true, true});
                break;
            case Kind::Kinematic:
                other.add<RigidBody>(RigidBody::Type::Kinematic, 9000.f);
                break;
            case Kind::Character:
                other.add<CharacterBody>();
                break;
            case Kind::Static:
                break;
        }
        if (c.kind != Kind::Character) other.add<BoxCollider>(glm::vec3(2.5f, 2, 2));
        frames(30);
        const float z = way.object().position().z;
        EXPECT_EQ(way.waiting(), c.waits);
        // It looks every few steps, so it may roll a metre before it first sees the way blocked;
        // driving, it covers 3 m in the half second.
        EXPECT_EQ(z < 1.5f, c.waits) << "moved to " << z;
        // Gone from the way: on it drives at its own speed.
        engine.world().destroy(other);
        frames(31);
        EXPECT_FALSE(way.waiting());
        const float on = way.object().position().z - z;
        EXPECT_GT(on, 1.5f);
        EXPECT_LT(on, 3.3f);
    }
}

}  // namespace cs::test
