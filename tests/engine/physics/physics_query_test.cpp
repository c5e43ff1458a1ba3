// Ray casts and sphere casts.
#include <cstring>

#include "support/physics_fixture.h"

namespace cs::test {
namespace {

class PhysicsQueryTest : public PhysicsTest {
protected:
    Object *near = nullptr, *far = nullptr, *zone = nullptr, *body = nullptr;

    void SetUp() override {
        // Along +z from the origin: a volume at 2, a box tagged "attach" at 4 (layer 3), a wall at
        // 8, and a dynamic body's child collider at 12.
        build([&](Engine& e) {
            zone = &volume(e, "zone", {0, 0, 2}, glm::vec3(1));
            near = &staticBox(e, "near", {0, 0, 4}, glm::vec3(1));
            near->setTag("attach");
            near->get<BoxCollider>()->layer = 3;
            far = &staticBox(e, "far", {0, 0, 8}, {4, 4, 1});
            body = &e.world().create("truck");
            body->setLocalPosition({0, 0, 12});
            body->add<RigidBody>(RigidBody::Type::Kinematic);
            Object& part = e.world().create("bumper", body);
            part.add<BoxCollider>(glm::vec3(1));
        });
    }
    std::string firstHit(const QueryFilter& f, float maxDistance = 50) {
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, maxDistance, f);
        return hit ? hit->colliderObject->name() : "none";
    }
};

TEST_F(PhysicsQueryTest, RayReportsTheClosestHitWithPointNormalAndDistance) {
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 5}, 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near);  // the volume in front is not solid
    EXPECT_EQ(hit->collider, near->get<BoxCollider>());
    EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 3.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 3.4f));  // short of it
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 0}, 10));    // no direction
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, -1}, 10));
}

TEST_F(PhysicsQueryTest, FiltersChooseWhatTheRaySees) {
    struct Case {
        const char* what;
        QueryFilter filter;
        const char* expected;
    };
    const Case cases[] = {
        {"default", {}, "near"},
        {"triggers on", {.hitTriggers = true}, "zone"},
        {"layer 3 left out", {.layerMask = ~(1u << 3)}, "far"},
        {"only layer 3", {.layerMask = 1u << 3}, "near"},
        {"ignore near", {.ignore = near}, "far"},
        {"tag test", {.accept = [](const Object& o) { return o.tag() != "attach"; }}, "far"},
        {"body's child", {.accept = [](const Object& o) { return o.name() == "truck"; }}, "bumper"},
        {"a layer nothing has", {.layerMask = 1u << 7}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(firstHit(c.filter), c.expected) << c.what;
    auto hit =
        physics.raycast({0, 0, 0}, {0, 0, 1}, 50, {.accept = [](const Object& o) { return o.name() == "truck"; }});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, body);
    EXPECT_NEAR(hit->distance, 11.5f, 1e-4f);
    // A sphere cast that looks for bodies passes the walls on its way.
    hit = physics.sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 50,
                             {.accept = [](const Object& o) { return o.get<RigidBody>() != nullptr; }});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, body);
    EXPECT_NEAR(hit->distance, 11.2f, 0.02f);
}

TEST_F(PhysicsQueryTest, IgnoringABodyIgnoresItsColliders) {
    auto hit = physics.raycast({0, 0, 20}, {0, 0, -1}, 50, {.ignore = body});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, far);
    EXPECT_NEAR(hit->distance, 11.5f, 1e-4f);
}

TEST_F(PhysicsQueryTest, SphereCastStopsAtTheSurfaceMinusItsRadius) {
    auto hit = physics.sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near);
    EXPECT_NEAR(hit->distance, 3.2f, 0.02f);
    EXPECT_NEAR(hit->point.z, 3.5f, 0.02f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    // A sphere passing beside the box (its edge is 0.5 off the axis) hits only when wide enough.
    auto side = [&](float r) {
        auto h = physics.sphereCast({0.9f, 0, 0}, r, {0, 0, 1}, 6);
        return h && h->object == near;
    };
    EXPECT_FALSE(side(0.3f));
    EXPECT_TRUE(side(0.5f));
    // Starting inside a box it is not reported; the next one is.
    auto inside = physics.sphereCast({0, 0, 4}, 0.2f, {0, 0, 1}, 20);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->object, far);
}

TEST(PhysicsRayShapes, ExactOnEveryShapeAndOnWideGround) {
    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::install(engine);
    engine.addScene("s", [](Engine& e) {
        PhysicsTest::ground(e, 2000);  // a slab a city wide
        Object& ball = e.world().create("ball");
        ball.setLocalPosition({0, 5, 50});
        ball.add<SphereCollider>(1.5f);
        Object& pill = e.world().create("pill");
        pill.setLocalPosition({0, 5, 60});
        pill.add<CapsuleCollider>(0.5f, 3);
        Object& tilted = e.world().create("tilted");
        tilted.setLocalPosition({0, 5, 70});
        tilted.setLocalEuler({0, 45, 0});
        tilted.add<BoxCollider>(glm::vec3(2));
    });
    engine.loadSceneNow(0);
    // Down onto the slab anywhere, as a wheel's suspension ray does.
    for (float z = -900; z <= 900; z += 37.5f)
        for (float x : {-640.f, 0.f, 3.3f, 801.f}) {
            auto hit = physics.raycast({x, 0.75f, z}, {0, -1, 0}, 0.9f);
            ASSERT_TRUE(hit) << x << "," << z;
            ASSERT_NEAR(hit->distance, 0.75f, 1e-4f) << x << "," << z;
        }
    struct Case {
        glm::vec3 origin, direction;
        const char* object;
        float distance;
        glm::vec3 normal;
    };
    const float diagonal = std::sqrt(2.f);  // half-diagonal of the turned 2 m box
    const Case cases[] = {
        {{0, 5, 40}, {0, 0, 1}, "ball", 8.5f, {0, 0, -1}},
        {{0, 12, 50}, {0, -1, 0}, "ball", 5.5f, {0, 1, 0}},
        {{-10, 5, 60}, {1, 0, 0}, "pill", 9.5f, {-1, 0, 0}},  // the side
        {{0, 12, 60}, {0, -1, 0}, "pill", 5.5f, {0, 1, 0}},   // the top cap
        {{0, 5, 65}, {0, 0, 1}, "tilted", 5 - diagonal, glm::normalize(glm::vec3(-1, 0, -1))},
    };
    for (const Case& c : cases) {
        auto hit = physics.raycast(c.origin, c.direction, 20,
                                   {.accept = [](const Object& o) { return o.name() != "ground"; }});
        ASSERT_TRUE(hit) << c.object;
        EXPECT_EQ(hit->object->name(), c.object);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.object;
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1, 1e-4f) << c.object;
    }
}

// A sphere cast from inside a character's capsule or a ball (a camera pulled back from the
// player's head) passes out of it and stops at what lies beyond; from outside, or grazing it, the
// same capsule or ball stops it.
TEST_F(PhysicsTest, SphereCastFromInsideACapsuleOrBallPassesOutOfIt) {
    build([](Engine& e) {
        Object& person = e.world().create("person");
        person.add<CharacterBody>();  // capsule 0.35 wide, 0..1.8 high at the origin
        Object& ball = e.world().create("ball");
        ball.setLocalPosition({10, 1, 0});
        ball.add<SphereCollider>(0.5f);
        staticBox(e, "wall", {0, 1, 6}, {20, 2, 1});  // its face at z = 5.5
    });
    frames(1);
    struct Case {
        glm::vec3 from;
        float radius;
        const char* hit;
    };
    const Case cases[] = {
        {{0, 1.7f, 0}, 0.2f, "wall"},                                       // in the head
        {{0, 0.9f, 0.1f}, 0.3f, "wall"},                                    // in the middle
        {{10, 1, 0}, 0.2f, "wall"},                                         // in the ball
        {{0, 1, -1}, 0.2f, "person"},                                       // behind, coming through
        {{10, 1, -1}, 0.2f, "ball"},     {{0.54f, 1, -1}, 0.2f, "person"},  // grazing the side
        {{0, 1, -0.5f}, 0.2f, "wall"},  // overlapping it a little at the start: not reported either
    };
    for (const Case& c : cases) {
        auto hit = physics.sphereCast(c.from, c.radius, {0, 0, 1}, 20);
        ASSERT_TRUE(hit) << c.hit;
        EXPECT_EQ(hit->object->name(), c.hit) << c.from.x << " " << c.from.y << " " << c.from.z;
    }
}

// A batch of rays answers each as raycast() does, bit for bit: the same object, collider, point,
// normal and distance, also where two faces tie (the later candidate in the broadphase's order
// wins) and where a ray leaves the batch's box.
TEST_F(PhysicsTest, RaysInABatchAnswerAsSingleRays) {
    build([](Engine& e) {
        ground(e, 40);
        // Two slabs whose tops are one plane, overlapping in the middle, and a few things on them.
        staticBox(e, "slabA", {-1, 0.25f, 0}, {4, 0.5f, 4});
        staticBox(e, "slabB", {1, 0.25f, 0}, {4, 0.5f, 4});
        staticBox(e, "crate", {0.5f, 1, 1}, glm::vec3(0.5f));
        bodyBox(e, "cart", {-1.5f, 1.2f, -1}, {1, 0.4f, 1}, RigidBody::Type::Kinematic);
        volume(e, "zone", {0, 1, 0}, glm::vec3(3));
        Object& ball = e.world().create("ball");
        ball.setLocalPosition({1.5f, 0.9f, -1.5f});
        ball.add<SphereCollider>(0.4f);
    });
    frames(2);
    RayBatch batch;
    physics.rayBatch({-3, -1, -3}, {3, 3, 3}, batch);
    int hits = 0;
    for (float x = -2.75f; x <= 2.75f; x += 0.25f)
        for (float z = -2.75f; z <= 2.75f; z += 0.5f)
            for (const glm::vec3 dir : {glm::vec3(0, -1, 0), glm::vec3(0.3f, -1, 0.1f), glm::vec3(-0.2f, -0.5f, 0.4f)})
                for (const float reach : {1.5f, 2.9f, 8.f})  // 8 m leaves the box: left to raycast
                    for (const QueryFilter& f :
                         {QueryFilter{}, QueryFilter{.hitTriggers = true},
                          QueryFilter{.accept = [](const Object& o) { return o.name() != "slabB"; }}}) {
                        const glm::vec3 from(x, 2.5f, z);
                        const auto one = physics.raycast(from, dir, reach, f);
                        const auto many = batch.raycast(from, dir, reach, f);
                        ASSERT_EQ(one.has_value(), many.has_value()) << x << " " << z;
                        if (!one) continue;
                        ++hits;
                        EXPECT_EQ(one->object, many->object) << x << " " << z;
                        EXPECT_EQ(one->collider, many->collider);
                        EXPECT_EQ(0, std::memcmp(&one->point, &many->point, sizeof one->point));
                        EXPECT_EQ(0, std::memcmp(&one->normal, &many->normal, sizeof one->normal));
                        EXPECT_EQ(0, std::memcmp(&one->distance, &many->distance, sizeof one->distance));
                    }
    EXPECT_GT(hits, 1000);
}

// Short rays share one walk of the broadphase until something joins, moves or leaves: each of
// those is seen by the next short ray nearby.
TEST_F(PhysicsTest, ShortRaysSeeWhatJoinedMovedOrLeft) {
    build([](Engine& e) { ground(e, 40); });
    frames(2);
    auto down = [&](float x) {
        auto hit = physics.raycast({x, 3, 0}, {0, -1, 0}, 4);
        return hit ? hit->object->name() + "@" + std::to_string(hit->point.y) : std::string("-");
    };
    const std::string ground = down(0);
    EXPECT_EQ(ground, down(2));
    Object& crate = staticBox(engine, "crate", {0, 0.5f, 0}, glm::vec3(1));
    EXPECT_EQ("crate@" + std::to_string(1.f), down(0));  // joined
    EXPECT_EQ(ground, down(2));
    crate.setPosition({2, 0.5f, 0});
    frames(1);
    EXPECT_EQ(ground, down(0));  // moved
    EXPECT_EQ("crate@" + std::to_string(1.f), down(2));
    crate.get<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(ground, down(2));  // left
}

}  // namespace
}  // namespace cs::test
