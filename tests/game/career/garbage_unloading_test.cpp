// Unloading at the dumping yard: the back sensor, the hand-over after 6 s, the gates.
#include "engine/animation.h"
#include "support/play_fixture.h"

namespace cs::test {

// Adds the manoeuvre the unloading tests share: putting a truck with its tail towards a drop point
// at a chosen distance, without driving there.
class UnloadingTest : public PlayTest {
protected:
    // Backs truck 0 up to a drop point: the point lies `gap` behind its back sensor.
    void backOnto(Object& v, const Object& drop, float heading, float gap) {
        // Turns the heading into a forward vector on the ground, with 0 along +z. A heading of -90
        // gives (-1, 0, 0), so the truck is placed on the -x side of the point and faces away from
        // it.
        const float r = glm::radians(heading);
        const glm::vec3 fwd{std::sin(r), 0, std::cos(r)};
        Object& sensor = *v.findDescendant("GarbageThrow[0]");
        // The sensor's distance behind the truck's origin, measured along the truck's own forward
        // axis. It is the same in whatever direction the truck faces, so it can be taken before
        // the turn. With a sensor 4 behind and a gap of 2, the origin would go 6 ahead of the
        // point.
        const float sensorBehind = glm::dot(v.position() - sensor.position(), v.forward());
        glm::vec3 p = drop.position() + fwd * (gap + sensorBehind);
        // Keeps the truck's present height; the drop point's height would sink or lift it.
        p.y = v.position().y;
        v.setPosition(p);
        v.setEuler({0, heading, 0});
    }
};

// Covers the three outcomes of a hand-over. A load of 400 against a target of 1500 leaves 1100 to
// collect, 1000 against 1000 wins, and an empty truck goes through the same sequence with the
// target still at 2300.
TEST_F(UnloadingTest, ADropPointHandsTheLoadOverAfterSixSeconds) {
    struct Case {
        const char* name;
        int mode, level;
        float load;
        bool wins;
        float targetAfter;
    };
    const Case cases[] = {
        {"short of the target", 1, 0, 400, false, 1100},
        {"covers the target", 2, 2, 1000, true, 1000},
        {"empty truck", 2, 9, 0, false, 2300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands at the top because the winning case leaves the loop body early; a reset at the
        // end would be skipped and is_complete would carry over.
        resetGameStatics();
        start(c.mode, c.level);
        takeTheWheel();
        Object& v = truck();
        ASSERT_FALSE(frozen(v));
        Object& drop = need("garbageDropPoints[0]");
        gm().weight_colleted = c.load;
        gm().stone_counter = 2;
        need("truck1_stone[0]").setActive(true);
        const float target = GameManager::i_totalWeight;

        backOnto(v, drop, -90, 2.0f);
        frames(2);
        EXPECT_FALSE(drop.shown());
        EXPECT_TRUE(frozen(v));
        // The truck does not stay where it was backed up: the hit moves it to the spawn point,
        // where it is held until the hand-over is over.
        EXPECT_LT(glm::distance(v.position(), need("garbageSpawn").position()), 1e-3f);
        const Ref<Object> dust = need("GarbageThrow[0]").get<GarbageThrow>()->Particles.at(0);
        EXPECT_TRUE(shown(dust));
        auto* door = need("vehicleBackDoor[0]").get<Animator>();
        seconds(1);
        EXPECT_TRUE(door->getBool("isDoorOpen"));

        // The hand-over comes 6 s after the sensor saw the point.
        seconds(4.9);
        EXPECT_FALSE(isShown("garbageThrowAnim[0]"));
        seconds(0.1);
        EXPECT_TRUE(isShown("garbageThrowAnim[0]"));
        EXPECT_FALSE(shown(dust));
        EXPECT_EQ(GameManager::is_complete, c.wins);
        if (c.wins) {
            // Brackets the scene change at about 3 s after the hand-over: still in the level at
            // 2.9 s, on the end screen at 3.1 s.
            seconds(2.9);
            EXPECT_EQ(engine.activeScene(), "Game_Play");
            seconds(0.2);
            EXPECT_EQ(engine.activeScene(), "End level screen");
            EXPECT_EQ(GameManager::i_totalWeight, target) << "a winning hand-over leaves the target alone";
            // The level has been left by now, so the checks below, which look at its truck, door
            // and drop point, cannot apply to a win.
            continue;
        }
        EXPECT_TRUE(door->getBool("isDoorClose"));
        EXPECT_FALSE(isShown("vehicleStoneWaste[0]"));
        seconds(2);
        EXPECT_FALSE(frozen(v));
        EXPECT_EQ(GameManager::i_totalWeight, c.targetAfter);
        EXPECT_EQ(gm().weight_colleted, 0);
        EXPECT_EQ(gm().stone_counter, 0);
        EXPECT_FALSE(isShown("truck1_stone[0]"));
        EXPECT_FALSE(drop.shown());
        // Together with the 2 s above this makes the 17 s named in the message.
        seconds(15);
        EXPECT_TRUE(drop.shown()) << "the drop points come back 17 s after the hand-over";
        EXPECT_EQ(gm().garbageDropSliderCounter, 0);
        EXPECT_EQ(engine.activeScene(), "Game_Play");
    }
}

// The unloading slider, when the scene brings it up, steps by keys as the hook's does: its step up
// has the focus and Enter hands the load over as a drag would.
TEST_F(UnloadingTest, TheUnloadingSliderStepsByKeys) {
    start(1, 0);
    pressOk();
    takeTheWheel();
    gm().weight_colleted = 400;
    const float target = GameManager::i_totalWeight;
    // Starts the coroutine directly, so the slider is tested without a drop point or the back
    // sensor.
    gm().start(gm().ShowHookSlider());
    seconds(5);
    frames(1);
    ASSERT_TRUE(isShown("slider"));
    const Button* f = engine.ui().focused();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->object().name(), "slider_up_btn");
    EXPECT_FALSE(need("slider_down_btn").get<Button>()->interactable) << "nothing below the bottom";
    // One press of the step up is enough to finish the hand-over. The load of 400 then comes off
    // the target within the next 2 s.
    engine.input().pressKey("Return");
    engine.input().releaseKey("Return");
    frames(1);
    EXPECT_FALSE(isShown("slider"));
    seconds(2);
    EXPECT_EQ(GameManager::i_totalWeight, target - 400);
    EXPECT_EQ(gm().weight_colleted, 0);
}

TEST_F(UnloadingTest, AGateOpensOnceAndLevelTwoTeachesReversing) {
    struct Case {
        int level;
        const char* gate;
        const char* volume;
        bool tutorial;
    };
    const Case cases[] = {{2, "door_open2", "gate_volume[1]", true},
                          {3, "door_open", "gate_volume[0]", false},
                          {5, "door_open4", "gate_volume[3]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        start(2, c.level);
        Object& v = truck();
        auto* gate = need(c.gate).get<Animator>();
        // Remembers a place outside the gate's volume, needed for the second pass.
        const glm::vec3 away = v.position();
        v.setPosition(need(c.volume).position() - glm::vec3(0, 2.5f, 0));
        frames(2);
        EXPECT_TRUE(gate->getBool("is_door_open"));
        EXPECT_FALSE(gate->getBool("is_door_close"));
        EXPECT_EQ(isShown("tautorial_bar"), c.tutorial);
        // Compares two truth values, so the reversing text must be there on level 2 and must not
        // be there on the other levels.
        EXPECT_EQ(text("t_tautorail") == "Bring truck in reverse to throw garbage at empty space", c.tutorial);
        seconds(1);
        EXPECT_EQ(gate->currentState(), "Base Layer.open");
        // The hinge may turn either way: 270 becomes -90 through the remainder, and the absolute
        // value makes both 90.
        EXPECT_NEAR(std::abs(std::remainder(need(c.gate).localEuler().y, 360.f)), 90, 0.5f)
            << "the gate swings into the yard";

        // A second pass leaves the gate as it is.
        gate->setBool("is_door_open", false);
        // The flags are set to closed by hand, so a second opening would show as a change back.
        gate->setBool("is_door_close", true);
        // The truck has to leave the volume for some frames first, or putting it back would not
        // count as a new entry.
        v.setPosition(away);
        frames(2);
        v.setPosition(need(c.volume).position() - glm::vec3(0, 2.5f, 0));
        frames(2);
        EXPECT_FALSE(gate->getBool("is_door_open"));
        EXPECT_TRUE(gate->getBool("is_door_close"));
    }
}

// Whatever else shows the drop points meanwhile, the one used comes back 70 s after the hit.
TEST_F(UnloadingTest, AUsedDropPointComesBackSeventySecondsAfterTheHit) {
    start(1, 0);
    takeTheWheel();
    Object& drop = need("garbageDropPoints[0]");
    gm().weight_colleted = 400;
    backOnto(truck(), drop, -90, 2.0f);
    int hitFrame = 0;
    // Steps frame by frame so that the count of 70 s begins at the very frame of the hit. The
    // limit of 10 ends the loop if the sensor sees nothing, and the assertion after it then fails.
    while (drop.shown() && hitFrame < 10) {
        frames(1);
        ++hitFrame;
    }
    ASSERT_FALSE(drop.shown()) << "the sensor saw the point";
    // Long enough for the general return: 6 s to the hand-over and 17 s more make 23 s.
    seconds(30);
    ASSERT_TRUE(drop.shown()) << "back with the others 17 s after the hand-over";
    // Hides the point again by hand, so that its next appearance can come from the 70 s timer
    // alone.
    drop.setActive(false);
    // 4200 frames from the hit, less the 1800 already run, less one: 2399 frames later the point
    // is still hidden and the next frame shows it.
    frames(70 * 60 - 30 * 60 - 1);
    EXPECT_FALSE(drop.shown());
    frames(1);
    EXPECT_TRUE(drop.shown());
}

}  // namespace cs::test
