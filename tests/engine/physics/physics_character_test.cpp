// The character body: ground, walls, steps, slopes, ledges, and volumes.
#include <glm/gtc/quaternion.hpp>

#include "support/physics_fixture.h"

namespace cs::test {
namespace {

// Walks with a constant velocity every frame, as a walking controller does.
class Walker : public Component {
public:
    glm::vec3 velocity{0};
    void update() override { object().get<CharacterBody>()->simpleMove(velocity); }
};

// Walks one character through small scenes: scene() builds the ground, the obstacles and the
// person, frames() or seconds() let time pass, and setting walker->velocity steers. The checks
// compare position, ground state and contacts with distances worked out from sizes and speeds.
class PhysicsCharacterTest : public PhysicsTest {
protected:
    // Null until scene() has run and set anew by each call, so a test that loops over scenes must
    // not keep an old pointer.
    Object* person = nullptr;
    Walker* walker = nullptr;
    CharacterBody* body() { return person->get<CharacterBody>(); }

    // extra runs after the ground is made and before the person exists, so it must not use person
    // or walker; a probe for the person is added once scene() has returned.
    void scene(const std::function<void(Engine&)>& extra, glm::vec3 start = {0, 0, 0}) {
        build([&](Engine& e) {
            ground(e);
            extra(e);
            person = &e.world().create("player");
            person->setLocalPosition(start);
            person->add<CharacterBody>();
            walker = &person->add<Walker>();
        });
    }
};

TEST_F(PhysicsCharacterTest, FallsOntoTheGroundAndStandsThere) {
    scene([](Engine&) {}, {0, 3, 0});
    frames(5);
    EXPECT_FALSE(body()->isGrounded());
    // A free fall of 3 m takes sqrt(2 * 3 / 9.81), about 0.78 s, so 1.5 s leaves time to settle.
    seconds(1.5);
    EXPECT_TRUE(body()->isGrounded());
    EXPECT_NEAR(person->position().y, 0, 0.03f);
    EXPECT_TRUE(body()->lastContacts() & CharacterBody::Below);
}

TEST_F(PhysicsCharacterTest, StopsAtAWallAndSlidesAlongIt) {
    scene([&](Engine& e) { staticBox(e, "wall", {0, 1, 3}, {20, 2, 1}); });
    seconds(0.3);
    walker->velocity = {0, 0, 4};
    seconds(2);
    EXPECT_NEAR(person->position().z, 2.5f - 0.35f, 0.05f);  // wall face minus the radius
    EXPECT_TRUE(body()->lastContacts() & CharacterBody::Sides);
    const float x0 = person->position().x;
    walker->velocity = {3, 0, 3};  // into the wall at 45 degrees: keeps the sideways part
    seconds(1);
    EXPECT_NEAR(person->position().x - x0, 3, 0.2f);
    EXPECT_LT(person->position().z, 2.5f - 0.3f);
    EXPECT_TRUE(body()->isGrounded());
}

TEST_F(PhysicsCharacterTest, ClimbsLowStepsButNotHighOnes) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case c : {Case{0.25f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        scene([&](Engine& e) { staticBox(e, "step", {0, c.height / 2, 4}, {10, c.height, 4}); });
        seconds(0.3);
        walker->velocity = {0, 0, 3};
        seconds(2);
        if (c.climbs) {
            EXPECT_GT(person->position().z, 3.f);
            EXPECT_NEAR(person->position().y, c.height, 0.04f);
            EXPECT_TRUE(body()->isGrounded());
        } else {
            // The step's face is at z = 4 - 2 = 2, so a blocked person halts near 2 - 0.35 = 1.65.
            EXPECT_LT(person->position().z, 1.7f);
            EXPECT_NEAR(person->position().y, 0, 0.04f);
        }
    }
}

TEST_F(PhysicsCharacterTest, WalksUpGentleSlopesNotSteepOnes) {
    for (float angle : {25.f, 60.f}) {
        SCOPED_TRACE(angle);
        scene([&](Engine& e) {
            // A long ramp rising along +z, its foot at z = 2.
            Object& ramp = e.world().create("ramp");
            const float len = 20;
            const float a = glm::radians(angle);
            // For 25 degrees the centre lies at y = 4.18, z = 11.06, which puts the lower end at z
            // = 2. The 0.05 is half the board's thickness: it sinks that end so that no lip stands
            // up like a step.
            ramp.setLocalPosition({0, std::sin(a) * len / 2 - 0.05f, 2 + std::cos(a) * len / 2});
            ramp.setLocalEuler({-angle, 0, 0});
            ramp.add<BoxCollider>(glm::vec3(10, 0.1f, len));
        });
        seconds(0.3);
        walker->velocity = {0, 0, 3};
        seconds(2);
        if (angle < 45) {
            // Walking 6 m leaves 4 m past the foot, a rise of up to 4 * tan(25) = 1.87 m; 0.8
            // leaves room for a slower climb.
            EXPECT_GT(person->position().y, 0.8f);
            EXPECT_TRUE(body()->isGrounded());
        } else {
            EXPECT_LT(person->position().y, 0.45f);
        }
    }
}

TEST_F(PhysicsCharacterTest, WalkingOffALedgeFalls) {
    scene([&](Engine& e) { staticBox(e, "roof", {0, 4.5f, 0}, {4, 1, 4}); }, {0, 5, 0});
    seconds(0.5);
    ASSERT_TRUE(body()->isGrounded());
    EXPECT_NEAR(person->position().y, 5, 0.03f);
    walker->velocity = {0, 0, 3};
    seconds(1.5);  // 0.7 s to the edge, then falling
    // Some 0.8 s remain after the edge, and a free fall covers about 3.1 m of the 5 m in that
    // time: below 3, but not yet down.
    EXPECT_FALSE(body()->isGrounded());
    EXPECT_LT(person->position().y, 3.f);
    seconds(2);
    EXPECT_TRUE(body()->isGrounded());
    EXPECT_NEAR(person->position().y, 0, 0.04f);
}

TEST_F(PhysicsCharacterTest, EntersVolumesAndIsSeenByRays) {
    Journal j;
    scene([&](Engine& e) {
        Object& cp = volume(e, "check_point", {0, 1, 4}, {2, 2, 2});
        cp.add<ContactProbe>(j);
    });
    person->add<ContactProbe>(j);
    seconds(0.3);
    walker->velocity = {0, 0, 3};
    seconds(1.5);
    EXPECT_TRUE(j.has("player>enter:check_point"));
    EXPECT_TRUE(j.has("check_point>enter:player"));
    auto hit = physics.raycast(person->position() + glm::vec3(0, 1, -5), {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, person);
    // A hit on a character has no collider to name, so readers must check this pointer before
    // using it.
    EXPECT_EQ(hit->collider, nullptr);
}

TEST_F(PhysicsCharacterTest, HiddenCharacterLeavesTheWorld) {
    scene([](Engine&) {});
    seconds(0.2);
    person->setActive(false);
    // No frame runs between setActive() and the ray, so hiding and showing must take effect in
    // queries at once.
    EXPECT_FALSE(physics.raycast({0, 1, -5}, {0, 0, 1}, 10));
    person->setActive(true);
    EXPECT_TRUE(physics.raycast({0, 1, -5}, {0, 0, 1}, 10));
}

}  // namespace
}  // namespace cs::test
