// Rigid bodies and colliders: types, switching, following objects, hiding and destroying.
#include <glm/gtc/quaternion.hpp>

#include "support/physics_fixture.h"

namespace cs::test {
namespace {

class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, DynamicBoxFallsAndRestsOnTheGround) {
    Object* box = nullptr;
    build([&](Engine& e) {
        ground(e);
        box = &bodyBox(e, "box", {0, 5, 0}, glm::vec3(1));
    });
    frames(30);  // 0.5 s: 25 steps of free fall
    // Free fall gives 5 - 1.23 = 3.77. The tolerance leaves room for the difference between 0.02 s
    // steps and the exact formula.
    EXPECT_NEAR(box->position().y, 5 - 0.5 * 9.81 * 0.5 * 0.5, 0.15);
    // Half a second of gravity gives about 4.9 m/s downwards.
    EXPECT_LT(box->get<RigidBody>()->velocity().y, -4.5f);
    seconds(3);
    // The box is 1 m high and its position is its middle, so at rest it stands half a metre above
    // the ground.
    EXPECT_NEAR(box->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->position().x, 0, 1e-3f);
    EXPECT_LT(glm::length(box->get<RigidBody>()->velocity()), 0.05f);
}

TEST_F(PhysicsBodyTest, KinematicSwitchesAtAnyTimeAndClearsVelocity) {
    Object* box = nullptr;
    build([&](Engine& e) {
        ground(e);
        box = &bodyBox(e, "box", {0, 10, 0}, glm::vec3(1), RigidBody::Type::Kinematic);
    });
    auto* body = box->get<RigidBody>();
    seconds(1);
    EXPECT_FLOAT_EQ(box->position().y, 10);  // frozen where the scene put it

    body->setKinematic(false);
    seconds(0.5);
    const float fallen = box->position().y;
    // Half a second of falling covers about 1.2 m, which takes the box from 10 to roughly 8.8.
    EXPECT_LT(fallen, 9);

    body->setKinematic(true);  // mid-fall: stops where it is
    EXPECT_EQ(body->velocity(), glm::vec3(0));
    seconds(0.5);
    EXPECT_FLOAT_EQ(box->position().y, fallen);

    body->setKinematic(false);  // falls again from rest, not with its old speed
    // Three frames are 0.05 s, two or three physics steps, so a fall from rest reaches at most
    // about 0.6 m/s. The old speed of nearly 5 m/s would break the first bound.
    frames(3);
    EXPECT_GT(body->velocity().y, -1.f);
    EXPECT_LT(body->velocity().y, 0.f);
}

TEST_F(PhysicsBodyTest, MovingADynamicObjectTeleportsItsBody) {
    Object* box = nullptr;
    build([&](Engine& e) {
        ground(e);
        box = &bodyBox(e, "box", {0, 5, 0}, glm::vec3(1));
    });
    seconds(0.5);
    // Makes sure there is a speed to lose; otherwise the velocity check at the end would prove
    // nothing.
    ASSERT_LT(box->get<RigidBody>()->velocity().y, -3.f);
    box->setPosition({20, 16, -4});
    box->setEuler({0, 90, 0});
    frames(2);  // the next step starts from the new pose at rest
    EXPECT_NEAR(box->position().x, 20, 1e-4f);
    EXPECT_NEAR(box->position().z, -4, 1e-4f);
    EXPECT_GT(box->position().y, 15.9f);
    EXPECT_NEAR(box->euler().y, 90, 0.01f);
    // Two frames hold at most two steps of 0.02 s, which add up to 0.4 m/s from rest, while a kept
    // velocity would be beyond 3 m/s.
    EXPECT_GT(box->get<RigidBody>()->velocity().y, -0.5f);
}

TEST_F(PhysicsBodyTest, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    Object *pusher = nullptr, *crate = nullptr;
    build([&](Engine& e) {
        ground(e);
        pusher = &bodyBox(e, "pusher", {-3, 1, 0}, {1, 2, 2}, RigidBody::Type::Kinematic);
        crate = &bodyBox(e, "crate", {0, 0.5f, 0}, glm::vec3(1), RigidBody::Type::Dynamic, 5);
    });
    seconds(0.5);
    const float crateStart = crate->position().x;
    auto* body = pusher->get<RigidBody>();
    const double t0 = engine.clock().time();
    for (int i = 0; i < 100; ++i) {  // glide at 1.5 m/s
        // The extra 0.02 s is one physics step, so the target is where the pusher should be at the
        // end of the coming step.
        const float t = static_cast<float>(engine.clock().time() - t0 + 0.02);
        body->movePosition({-3 + 1.5f * t, 1, 0}, pusher->rotation());
        frames(1);
    }
    // 100 frames at 1.5 m/s cover 2.5 m, from -3 to about -0.5. The faces start 2 m apart, so
    // roughly the last half metre is spent pushing the crate.
    EXPECT_GT(pusher->position().x, -0.7f);
    EXPECT_GT(crate->position().x, crateStart + 0.2f);
    // Both boxes are 1 m wide along x, so touching faces put their centres 1 m apart; 0.9 allows a
    // slight overlap.
    EXPECT_GT(crate->position().x, pusher->position().x + 0.9f);  // pushed ahead, not passed through
}

TEST_F(PhysicsBodyTest, StaticCollidersFollowTheirObject) {
    Object* wall = nullptr;
    build([&](Engine& e) { wall = &staticBox(e, "wall", {0, 0, 5}, {4, 4, 1}); });
    // A hit along this ray has no negative distance, so -1 can stand for a miss.
    auto hitAt = [&] {
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, 50);
        return hit ? hit->distance : -1.f;
    };
    frames(1);
    // The wall is 1 m thick, so its near face lies half a metre before its centre.
    EXPECT_NEAR(hitAt(), 4.5f, 1e-3f);
    wall->setPosition({0, 0, 10});
    // Two frames last 0.033 s, longer than a physics step, so at least one step runs after the
    // move.
    frames(2);
    EXPECT_NEAR(hitAt(), 9.5f, 1e-3f);
}

TEST_F(PhysicsBodyTest, HiddenObjectsLeaveTheWorldAndComeBack) {
    Object *shelf = nullptr, *box = nullptr;
    build([&](Engine& e) {
        shelf = &staticBox(e, "shelf", {0, 2, 0}, {4, 0.2f, 4});
        box = &bodyBox(e, "box", {0, 3, 0}, glm::vec3(0.5f));
    });
    seconds(1);
    // The shelf's top is at 2.1 and half the box is 0.25, which gives 2.35.
    EXPECT_NEAR(box->position().y, 2.35f, 0.03f);
    shelf->setActive(false);
    // No frame runs after hiding, so the collider must leave at once. The box is ignored because
    // it stands on the shelf and the ray would meet it first.
    EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, -1, 0}, 20, {.ignore = box}));
    seconds(0.3);
    // A fall of 0.3 s covers about 0.44 m, enough to bring the box from 2.35 to below 2.
    EXPECT_LT(box->position().y, 2.f);

    shelf->setActive(true);
    auto hit = physics.raycast({0, 10, 0}, {0, -1, 0}, 20, {.ignore = box});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, shelf);

    box->setActive(false);  // a hidden body keeps its pose and stops
    const glm::vec3 p = box->position();
    seconds(0.5);
    EXPECT_EQ(box->position(), p);
    box->setActive(true);
    seconds(0.2);
    EXPECT_LT(box->position().y, p.y);
}

TEST_F(PhysicsBodyTest, DestroyedAndDisabledCollidersAreGone) {
    Object *a = nullptr, *b = nullptr;
    build([&](Engine& e) {
        a = &staticBox(e, "a", {0, 0, 3}, glm::vec3(1));
        b = &staticBox(e, "b", {0, 0, 6}, glm::vec3(1));
    });
    auto first = [&] {
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, 20);
        return hit ? hit->object->name() : std::string("none");
    };
    EXPECT_EQ(first(), "a");
    // Switching a collider takes effect on the very next raycast, whereas the destroyed objects
    // further down are given a frame to go.
    a->get<BoxCollider>()->setEnabled(false);  // the way a sensor lets its ray pass a box
    EXPECT_EQ(first(), "b");
    a->get<BoxCollider>()->setEnabled(true);
    EXPECT_EQ(first(), "a");
    engine.world().destroy(*a);
    frames(1);
    EXPECT_EQ(first(), "b");
    engine.world().destroy(*b);
    frames(1);
    EXPECT_EQ(first(), "none");
}

TEST_F(PhysicsBodyTest, ChildCollidersMakeOneCompoundBody) {
    Object *cart = nullptr, *cab = nullptr;
    build([&](Engine& e) {
        ground(e);
        cart = &e.world().create("cart");
        cart->setLocalPosition({0, 3, 0});
        cart->add<RigidBody>(RigidBody::Type::Dynamic, 100);
        Object& bed = e.world().create("bed", cart);
        bed.add<BoxCollider>(glm::vec3(2, 0.5f, 4));
        cab = &e.world().create("cab", cart);
        cab->setLocalPosition({0, 1, 1.5f});
        cab->add<BoxCollider>(glm::vec3(2, 1.5f, 1));
    });
    seconds(2);
    // The bed is 0.5 m thick and centred on the cart, so the cart's own position comes to rest at
    // 0.25 and the cab, 1 m higher, at 1.25.
    EXPECT_NEAR(cart->position().y, 0.25f, 0.03f);  // rests on the bed, the cab rides along
    EXPECT_NEAR(cab->position().y, 1.25f, 0.03f);
    auto hit = physics.raycast({0, 10, 1.5f}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    // The hit names both levels: the object carrying the rigid body, and the child whose collider
    // the ray met. At z = 1.5 the cab lies above the bed and is met first.
    EXPECT_EQ(hit->object, cart);
    EXPECT_EQ(hit->colliderObject, cab);
    EXPECT_EQ(hit->collider, cab->get<BoxCollider>());
    EXPECT_EQ(cab->get<BoxCollider>()->attachedBody(), cart->get<RigidBody>());
}

TEST_F(PhysicsBodyTest, BodyAddedAfterItsCollidersAdoptsThem) {
    Object* box = nullptr;
    build([&](Engine& e) {
        ground(e);
        box = &e.world().create("box");
        box->setLocalPosition({0, 4, 0});
        box->add<BoxCollider>(glm::vec3(1));  // static while there is no body
    });
    frames(10);
    EXPECT_FLOAT_EQ(box->position().y, 4);
    box->add<RigidBody>(RigidBody::Type::Dynamic, 2);
    // The collider must belong to the new body before any frame runs.
    EXPECT_EQ(box->get<BoxCollider>()->attachedBody(), box->get<RigidBody>());
    seconds(2);
    EXPECT_NEAR(box->position().y, 0.5f, 0.03f);
    box->get<RigidBody>()->setEnabled(false);  // without its body the collider stands static again
    EXPECT_EQ(box->get<BoxCollider>()->attachedBody(), nullptr);
    EXPECT_TRUE(box->get<BoxCollider>()->inWorld());
}

TEST_F(PhysicsBodyTest, FrozenRotationKeepsABodyUpright) {
    Object *free = nullptr, *locked = nullptr;
    build([&](Engine& e) {
        ground(e);
        free = &bodyBox(e, "free", {0, 0.5f, 0}, glm::vec3(1));
        locked = &bodyBox(e, "locked", {5, 0.5f, 0}, glm::vec3(1));
        locked->get<RigidBody>()->setFreezeRotation(glm::bvec3(true));
    });
    frames(1);
    // An impulse of 3 along x, applied half a metre above the centre, gives a turn of 1.5 about z.
    // Both boxes get the same shove, 5 m apart, so the frozen rotation is the difference between
    // them.
    for (Object* o : {free, locked})  // an off-centre shove
        o->get<RigidBody>()->addImpulseAt({3, 0, 0}, o->position() + glm::vec3(0, 0.5f, 0));
    seconds(0.2);
    EXPECT_GT(glm::length(free->get<RigidBody>()->angularVelocity()), 0.5f);
    EXPECT_EQ(locked->get<RigidBody>()->angularVelocity(), glm::vec3(0));
    EXPECT_NEAR(glm::dot(locked->up(), glm::vec3(0, 1, 0)), 1, 1e-5f);
}

TEST_F(PhysicsBodyTest, CentreOfMassOffsetKeepsTheObjectPose) {
    Object* box = nullptr;
    build([&](Engine& e) {
        ground(e);
        box = &bodyBox(e, "box", {0, 0.5f, 0}, {2, 1, 2}, RigidBody::Type::Dynamic, 10);
        box->get<RigidBody>()->setCenterOfMass({0, -0.4f, 0});
    });
    seconds(1);
    // Taking the centre of mass for the object's position would shift the result by 0.4 m, far
    // outside the tolerance.
    EXPECT_NEAR(box->position().y, 0.5f, 0.03f);  // the object, not the centre of mass, rests at 0.5
    EXPECT_NEAR(box->position().x, 0, 1e-3f);
}

TEST_F(PhysicsBodyTest, SameInputScriptReplaysIdentically) {
    // Builds an engine of its own per call, so the two runs share no state. The boxes belong to
    // that engine, and their positions are copied out before it goes away.
    auto run = [](std::vector<glm::vec3>& out) {
        Engine engine;
        PhysicsWorld::install(engine);
        std::vector<Object*> boxes;
        engine.addScene("s", [&](Engine& e) {
            ground(e);
            for (int i = 0; i < 12; ++i) {
                // The boxes are staggered in x and z and grow heavier upwards, so the result
                // depends on many contacts rather than on one plain fall.
                Object& o = bodyBox(e, "b" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)},
                                    glm::vec3(1), RigidBody::Type::Dynamic, 1 + i);
                boxes.push_back(&o);
            }
        });
        engine.loadSceneNow(0);
        for (int f = 0; f < 240; ++f) {
            if (f == 60) boxes[3]->get<RigidBody>()->addImpulse({4, 0, 1});
            engine.frame(1.0 / 60);
        }
        for (Object* b : boxes) out.push_back(b->position());
    };
    std::vector<glm::vec3> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is intended: a tolerance would hide small differences that can grow over a
    // longer replay.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace cs::test
