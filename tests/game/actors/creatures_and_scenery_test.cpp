#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "game/actors/animator_pose.h"
#include "game/actors/creatures.h"
#include "game/actors/scenery_motion.h"
#include "support/game_harness.h"

namespace cs::test {

class SceneryTest : public GameHarness {
protected:
    void SetUp() override {
        engine.addScene("t", nullptr);
        engine.loadSceneNow(0);
    }
    Object& create(const std::string& n, glm::vec3 p = {}) {
        Object& o = engine.world().create(n);
        o.setPosition(p);
        return o;
    }
};

TEST_F(SceneryTest, PathFollowerLoopsOverItsWaypoints) {
    Object& car = create("car");
    auto& f = car.add<pathFollower>();
    f.speed = 10;
    f.path.add(&create("wp0", {0, 0, 0}));
    f.path.add(&create("wp1", {4, 0, 0}));
    std::vector<int> visited{f.currentPoint};
    for (int i = 0; i < 300; ++i) {
        frames(1);
        if (f.currentPoint != visited.back()) visited.push_back(f.currentPoint);
    }
    ASSERT_GE(visited.size(), 5u);
    for (std::size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], static_cast<int>(i % 2));
    EXPECT_LE(car.position().x, 4.0001f);

    // A stray index or an empty path never reaches outside the list.
    f.currentPoint = 7;
    frames(2);
    EXPECT_EQ(f.currentPoint, 0);
    auto& lost = create("lost").add<pathFollower>();
    frames(2);
    EXPECT_EQ(lost.currentPoint, 0);
}

TEST_F(SceneryTest, NavigatedFollowerHandsWaypointsToItsAgent) {
    Object& walker = create("walker");
    auto& agent = walker.add<NavAgent>();
    agent.speed = 4;
    auto& f = walker.add<NMpathFollower>();
    f.path.add(&create("a", {0, 0, 10}));
    f.path.add(&create("b", {10, 0, 10}));
    frames(150);  // 2.5 s at 4 m/s: within 3 m of the first waypoint, not yet of the second
    EXPECT_EQ(f.currentPoint, 1);
    EXPECT_EQ(agent.destination(), glm::vec3(10, 0, 10));
}

TEST_F(SceneryTest, SpinnersAndScrollingArrows) {
    Object& fan = create("fan");
    fan.setLocalEuler({10, 0, 20});
    auto& r = fan.add<ObjectRotator>();
    r.RotarSpeed = 90;
    frames(30);
    const glm::vec3 e = fan.localEuler();
    EXPECT_NEAR(e.x, 10, 1e-2);
    EXPECT_NEAR(e.y, 45, 0.5);  // the first frame only starts the rotator
    EXPECT_NEAR(e.z, 20, 1e-2);

    auto arrows = makeMaterial("arrows", {});
    create("arrow").add<TextureMovement>().arrowMat = arrows;
    frames(10);
    EXPECT_NEAR(arrows->textureOffset.x, -0.09f, 1e-5) << "0.01 per frame; the first frame shows 0";
}

// The turners keep each frame's turn between frames: a new speed or new angles must still show
// from the next frame on.
TEST_F(SceneryTest, TurnersFollowAChangeOfSpeedOrAngles) {
    Object& sign = create("sign");
    auto& rotate = sign.add<Rotate>();
    rotate.speed = 60;  // a degree a frame
    Object& beacon = create("beacon");
    auto& rotation = beacon.add<Rotation>();
    rotation.yAngle = 6;
    frames(10);
    EXPECT_NEAR(sign.localEuler().y, 10, 1e-2);
    EXPECT_NEAR(beacon.localEuler().y, 60, 1e-2);

    rotate.speed = -120;
    rotation.yAngle = 0;
    rotation.xAngle = 2;
    frames(5);
    EXPECT_NEAR(sign.localEuler().y, 0, 1e-2);
    EXPECT_NEAR(beacon.localEuler().x, 10, 1e-2);
    EXPECT_NEAR(beacon.localEuler().y, 60, 1e-2);

    engine.clock().setTimeScale(0.5f);  // a shorter frame turns the sign less
    frames(6);
    EXPECT_NEAR(std::fmod(sign.localEuler().y + 360.f, 360.f), 354, 1e-2);
}

// A part posed by its animator's state: keys blend within a state, the last key holds, and a
// switch of state (or keys added for it later) is followed from the next frame.
TEST_F(SceneryTest, AnimatorPoseFollowsTheStateAndItsKeys) {
    Object& door = create("door");
    auto& anim = door.add<Animator>();
    anim.addState({"open", 2, false, ""});
    anim.addState({"shut", 1, true, ""});
    anim.addState({"jammed", 1, true, ""});
    anim.play("open");
    auto& pose = door.add<AnimatorPose>();
    pose.poses["open"] = {{0, {0, 0, 0}, {}}, {1, {2, 0, 0}, {0, 90, 0}}};
    pose.poses["shut"] = {{0, {0, 5, 0}, {}}};
    frames(30);  // half a second into the opening
    EXPECT_NEAR(door.localPosition().x, 1, 0.05f);
    EXPECT_NEAR(door.localEuler().y, 45, 2.f);
    frames(60);
    EXPECT_EQ(door.localPosition(), glm::vec3(2, 0, 0)) << "the last key holds";

    anim.play("shut");
    frames(1);
    EXPECT_EQ(door.localPosition(), glm::vec3(0, 5, 0));

    door.setLocalPosition({7, 7, 7});
    anim.play("jammed");  // no keys yet: the part stays where it is
    frames(2);
    EXPECT_EQ(door.localPosition(), glm::vec3(7, 7, 7));
    pose.poses["jammed"] = {{0, {0, 0, 3}, {}}};
    frames(1);
    EXPECT_EQ(door.localPosition(), glm::vec3(0, 0, 3)) << "keys added for the current state count";
}

TEST_F(SceneryTest, SpiderChangesColourAfterEachLoop) {
    Object& spider = create("spider");
    auto& anim = spider.add<Animator>();
    anim.addState({"idle", 1, true, ""});
    auto& s = spider.add<ControlSpidy>();
    s.mat = makeMaterial("spider", {});
    for (int i = 0; i < 5; ++i) s.color.push_back({0.1f * i, 0, 0, 1});
    frames(1);
    EXPECT_EQ(s.mat->color, s.color[0]);
    frames(435);  // 7.25 s
    EXPECT_EQ(s.mat->color, s.color[1]);
    EXPECT_TRUE(anim.getBool("isidle"));
    frames(435 * 4 + 4);
    EXPECT_EQ(s.mat->color, s.color[0]) << "after the fifth loop the colours start over";
}

TEST_F(SceneryTest, DragonActsFromTheSimpleIdleOnlyAndReturnsOnRelease) {
    Object& dragon = create("dragon");
    auto& anim = dragon.add<Animator>();
    for (const char* s : DragonExample::stateNames()) {
        anim.addState({s, 1, true, ""});
        anim.addTransition({"", s, s, true});
    }
    auto& d = dragon.add<DragonExample>();
    frames(1);
    EXPECT_EQ(d.IdleSimple, 0);
    EXPECT_NE(d.Walk, d.Die);
    Input& in = engine.input();
    in.pressKey("w");
    frames(2);
    EXPECT_EQ(anim.currentState(), "Walk");
    in.pressKey("q");  // not from the simple idle: nothing
    frames(2);
    EXPECT_EQ(anim.currentState(), "Walk");
    in.releaseKey("q");
    in.releaseKey("w");
    in.pressKey("q");  // same frame: only W's release, which comes first, is handled
    frames(2);
    EXPECT_EQ(anim.currentState(), "IdleSimple");
    EXPECT_FALSE(anim.getBool("IdleAgressive"));
}

TEST_F(SceneryTest, WingsFlapAudiblyOnlyWhileShown) {
    Object& bird = create("bird");
    bird.setActive(false);  // wired while hidden, as a scene builder does
    auto& src = bird.add<AudioSource>();
    src.loop = true;
    bird.add<WingsSound>().Wings_sound = &src;
    EXPECT_FALSE(src.isPlaying());
    bird.setActive(true);
    frames(1);
    EXPECT_TRUE(src.isPlaying());
    bird.setActive(false);
    EXPECT_FALSE(src.isPlaying());
    bird.setActive(true);
    EXPECT_TRUE(src.isPlaying());
}

}  // namespace cs::test
