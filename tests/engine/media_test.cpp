// Animation and audio state, which the renderer and mixer only read.
#include "engine/animation.h"
#include "engine/audio.h"
#include "support/engine_fixture.h"

namespace cs::test {

using MediaTest = EngineTest;

TEST_F(MediaTest, SimpleAnimationMovesThroughItsKeysAndStops) {
    loadScene([](Engine&) {});
    Object& door = create("door");
    auto& anim = door.add<SimpleAnimation>();
    anim.addClip({"open", 1.0f, false, {{0, {0, 0, 0}, {0, 0, 0}}, {1, {0, 2, 0}, {90, 0, 0}}}});
    anim.play("open");
    frames(30);
    // Thirty frames are half a second, midway between the keys at 0 and 1 s, so y is half of 2.
    EXPECT_NEAR(door.localPosition().y, 1.0f, 0.02f);
    EXPECT_TRUE(anim.isPlaying());
    frames(31);
    EXPECT_FALSE(anim.isPlaying());
    // Past the last key the pose rests on that key, hence the much tighter tolerance than at
    // mid-clip.
    EXPECT_NEAR(door.localPosition().y, 2.0f, 1e-5f);
    anim.play("no such clip");
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(MediaTest, AnimatorFollowsItsBoolParameters) {
    loadScene([](Engine&) {});
    auto& a = create("dragon").add<Animator>();
    a.addState({"idle", 1, true, ""});
    a.addState({"fly", 1, true, ""});
    a.addState({"land", 0.5f, false, "idle"});
    // This transition names no source state, which lets idle take it; the next one starts from
    // fly.
    a.addTransition({"", "fly", "flying", true});
    a.addTransition({"fly", "land", "flying", false});
    frames(1);
    EXPECT_EQ(a.currentState(), "idle");
    a.setBool("flying", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "fly");
    a.setBool("flying", false);
    frames(1);
    EXPECT_EQ(a.currentState(), "land");
    // The land state lasts 0.5 s, or 30 frames, so 40 frames end it and idle, its named successor,
    // takes over.
    frames(40);
    EXPECT_EQ(a.currentState(), "idle") << "a finished one-shot state moves on";
}

TEST_F(MediaTest, AnimatorTakesStatesAndTransitionsAddedWhileItRuns) {
    loadScene([](Engine&) {});
    auto& a = create("gate").add<Animator>();
    a.addState({"shut", 1, true, ""});
    a.setBool("open", true);
    frames(2);
    a.addTransition({"shut", "open", "open", true});
    frames(1);
    EXPECT_EQ(a.currentState(), "shut") << "no state of that name yet";
    a.addState({"open", 1, true, ""});
    frames(1);
    EXPECT_EQ(a.currentState(), "open");
    a.addTransition({"open", "shut", "close", true});
    // The open parameter is still true, so the transition from shut to open stays eligible;
    // reading shut below relies on one frame not carrying on back to open.
    a.setBool("close", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "shut");
}

TEST_F(MediaTest, AudioPlaysOnInRealTimeAndStopsAtTheEndOfItsClip) {
    loadScene([](Engine&) {});
    engine.audio().setClipLength("horn", 0.5f);
    auto& horn = create("horn").add<AudioSource>();
    horn.clip = "horn";
    horn.play();
    engine.clock().setTimeScale(0);  // a paused game does not freeze a sound already playing
    frames(20);
    EXPECT_TRUE(horn.isPlaying());
    // The first 20 frames are 0.33 s of the 0.5 s clip; 12 more make 0.53 s, just past its end.
    frames(12);
    EXPECT_FALSE(horn.isPlaying());
    horn.loop = true;
    horn.play();
    // Two seconds is four times the clip length, so looping is what keeps it playing.
    frames(120);
    EXPECT_TRUE(horn.isPlaying());
    horn.object().setActive(false);
    EXPECT_FALSE(horn.isPlaying()) << "hiding a source stops it";
}

}  // namespace cs::test
