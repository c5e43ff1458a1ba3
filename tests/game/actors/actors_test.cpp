// The walking character and the cameras, on a small physics world of their own.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/actors/cameras.h"
#include "game/actors/walking.h"
#include "support/game_harness.h"

namespace cs::test {

// Builds the scene once per test and lets it run half a second, so each test starts with a walker
// that is already standing. The helpers drive the axes, advance time by frames or physics steps,
// and measure motion from positions.
class ActorsTest : public GameHarness {
protected:
    // Both pointers are filled in while the scene is built. The world owns the objects, so they
    // hold only as long as that scene stays loaded.
    Object* walker = nullptr;
    Object* pivot = nullptr;

    void SetUp() override {
        engine.addScene("yard", [this](Engine& e) {
            PhysicsWorld::install(e);
            Object& ground = e.world().create("ground");
            // The box is 1 thick and centred half a unit down, which puts its top face at exactly
            // y = 0.
            ground.setPosition({0, -0.5f, 0});
            ground.add<BoxCollider>(glm::vec3(200, 1, 200));
            walker = &e.world().create("walker");
            // A yaw of 30 keeps the walker's axes apart from the world's, so a move along the
            // wrong axes shows up in the measured velocity. The looking test counts on from this
            // angle.
            walker->setEuler({0, 30, 0});
            walker->add<CharacterBody>();
            auto& anim = walker->add<Animator>();
            anim.addState({"idle", 1, true, ""});
            auto& tps = walker->add<TPSMovement>();
            tps.speed = 4;
            tps.anim = &anim;
            // As a child of the walker the pivot turns with it, so its local x angle holds just
            // the tilt.
            pivot = &e.world().create("pivot", walker);
            pivot->setLocalPosition({0, 1.6f, 0});
            tps.playerCameraParent = pivot;
        });
        engine.loadSceneNow(0);
        frames(30);  // settle on the ground
    }
    void hold(const char* axis, float v) { engine.input().setAxis(axis, v); }
    // Runs frames up to and including the next one with a physics step in it.
    void step() {
        // A step is 0.02 s and a frame 1/60 s, so some frames pass without a step. The loop runs
        // at least one frame, and later checks can count on exactly one step.
        do frames(1);
        while (engine.lastPhysicsSteps() == 0);
        ASSERT_EQ(engine.lastPhysicsSteps(), 1);
    }
    bool flag(const char* name) { return walker->get<Animator>()->getBool(name); }
    // Horizontal velocity over a second of walking, in the walker's own frame (x right, z forward).
    glm::vec2 walkFor(double s) {
        // The result is an average: displacement over the whole time, projected on the walker's
        // axes as they stand at the end. It is meaningful only if the walker doesn't turn
        // meanwhile.
        const glm::vec3 from = walker->position();
        frames(static_cast<int>(std::lround(s * 60)));
        const glm::vec3 d = (walker->position() - from) / static_cast<float>(s);
        return {glm::dot(d, walker->right()), glm::dot(d, walker->forward())};
    }
};

// The cases run one after another on the same walker, so each must release its buttons before the
// next begins. In the last one Vertical stays held, yet neither its motion nor its flag may
// appear.
TEST_F(ActorsTest, ButtonsWalkAndTheLastHeldWins) {
    struct Case {
        std::vector<const char*> held;
        glm::vec2 velocity;  // right, forward
        const char* flagOn;
        std::vector<const char*> flagsOff;
    };
    const Case cases[] = {
        {{"Vertical"}, {0, 4}, "Walking", {"WalkingBackwards", "RightStrafe", "LeftStrafe"}},
        {{"Horizontal"}, {0, -4}, "WalkingBackwards", {"Walking", "RightStrafe", "LeftStrafe"}},
        {{"Fire2"}, {-4, 0}, "LeftStrafe", {"Walking", "WalkingBackwards", "RightStrafe"}},
        {{"Vertical", "Fire1"}, {4, 0}, "RightStrafe", {"Walking", "WalkingBackwards", "LeftStrafe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held.back());
        for (const char* a : c.held) hold(a, 1);
        // Two frames of lead-in keep the start of the motion out of the measured second.
        frames(2);
        const glm::vec2 v = walkFor(1);
        EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
        EXPECT_NEAR(v.y, c.velocity.y, 0.05f);
        EXPECT_TRUE(flag(c.flagOn));
        for (const char* off : c.flagsOff) EXPECT_FALSE(flag(off)) << off;
        for (const char* a : c.held) hold(a, 0);
        // One frame takes in the release. From there the position may not drift over ten more
        // frames.
        frames(1);
        const glm::vec3 at = walker->position();
        frames(10);
        EXPECT_LT(glm::distance(at, walker->position()), 1e-3f) << "letting go on the ground stops at once";
    }
}

TEST_F(ActorsTest, LookingTurnsTheWalkerAndTiltsThePivotWithinItsLimit) {
    hold("Mouse X", 5);
    frames(3);
    hold("Mouse X", 0);
    // Starting at 30, three frames of 10 degrees give 60. The remainder folds whole turns away, so
    // 420 or -300 would count as the same heading.
    EXPECT_NEAR(std::remainder(walker->euler().y - 60, 360.f), 0, 1e-3) << "three frames of 5 x 2 degrees";
    hold("Mouse Y", 10);
    frames(10);
    // Looking up tilts towards negative x. An angle reported as 300 folds to -60 and passes as
    // well.
    EXPECT_NEAR(std::remainder(pivot->localEuler().x, 360.f), -60, 1e-3) << "the tilt stops at the limit";
    hold("Mouse Y", 0);

    // With movement off, held buttons and mouse may change neither place nor heading: the yaw must
    // still be the 60 reached above. Only the animation flags go on.
    walker->get<TPSMovement>()->canMove = false;
    hold("Vertical", 1);
    hold("Mouse X", 5);
    const glm::vec3 at = walker->position();
    frames(30);
    EXPECT_LT(glm::distance(at, walker->position()), 1e-3f);
    EXPECT_TRUE(flag("Walking")) << "the flags still follow the buttons";
    EXPECT_NEAR(std::remainder(walker->euler().y - 60, 360.f), 0, 1e-3);
}

TEST_F(ActorsTest, KeyboardMoverStaysInsideItsSquare) {
    Object& mover = engine.world().create("mover");
    mover.setPosition({49.9f, 0, 0});
    // A yaw of 90 points forward along +x, so pressing Up drives the mover at the edge 0.1 away.
    // It must end on exactly 50, not merely near it.
    mover.setEuler({0, 90, 0});
    mover.add<charactercontroller>();
    engine.input().pressKey("Up");
    frames(1);
    EXPECT_FLOAT_EQ(mover.position().x, 50);
    engine.input().releaseKey("Up");
    engine.input().pressKey("a");
    // Fifteen frames are a quarter second: 120 x 0.25 = 30 degrees to the left, from 90 to 60.
    frames(15);
    EXPECT_NEAR(std::remainder(mover.euler().y - 90 + 4 * 30 * 0.25f, 360.f), 0, 0.01f) << "120 degrees a second";
}

TEST_F(ActorsTest, CollisionCameraPullsInFrontOfAWallAndFollowCameraTrails) {
    Object& cam = engine.world().create("camera", pivot);
    cam.setLocalPosition({0, 0, -4});
    auto& collision = cam.add<SC_CameraCollision>();
    collision.referenceTransform = pivot;
    frames(60);
    EXPECT_LT(glm::distance(cam.localPosition(), glm::vec3(0, 0, -4)), 1e-3f) << "nothing in between";

    // A wall 0.8 behind the pivot (measured to the cast sphere's centre at contact).
    Object& wall = engine.world().create("wall");
    wall.setRotation(walker->rotation());
    // The three parts are the contact distance, the radius of the cast sphere and half the wall's
    // thickness. The wall's centre thus lies 1.5 behind the pivot.
    wall.setPosition(pivot->position() - walker->forward() * (0.8f + 0.2f + 0.5f));
    wall.add<BoxCollider>(glm::vec3(10, 10, 1));
    step();
    // Read after a first step, so the check covers one step's share of whatever distance is left.
    // From -4 towards -0.6, for example, a step covers 1.02 and ends at -2.98.
    const glm::vec3 before = cam.localPosition();
    step();  // one step of 0.02 s: 30 % of the way
    const glm::vec3 desired{0, 0, -0.6f};
    EXPECT_NEAR(cam.localPosition().z, before.z + (desired.z - before.z) * 0.3f, 1e-3f);
    // About fifty steps, each leaving 70 % of the gap, bring the camera practically to its goal.
    frames(60);
    EXPECT_NEAR(cam.localPosition().z, desired.z, 0.02f);

    Object& follow = engine.world().create("follow");
    auto& f = follow.add<camera_follow>();
    f.target = walker;
    f.offset = {0, 3, -6};
    f.smoot_speed = 2;
    step();
    EXPECT_LT(glm::distance(follow.position(), walker->position() + f.offset), 1e-3f) << "speeds above 1 jump";
    f.smoot_speed = 0.125f;
    walker->setPosition(walker->position() + glm::vec3(8, 0, 0));
    step();
    // At 0.125 a step closes an eighth of the gap, so 7 of the 8 units remain. The offset is added
    // in world axes, whatever way the walker faces.
    const float left = glm::distance(follow.position(), walker->position() + f.offset);
    EXPECT_NEAR(left, 8 * 0.875f, 0.05f);
}

}  // namespace cs::test
