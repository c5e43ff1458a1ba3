// Picking up trash boxes: the front sensor, the 7 s cycle, the capacity.
#include "engine/animation.h"
#include "game/core/saved_keys.h"
#include "scenes/vehicle_kit.h"
#include "support/play_fixture.h"

namespace cs::test {

using PickupTest = PlayTest;

namespace {
// Degrees in -180..180.
float wrap(float d) { return std::remainder(d, 360.f); }
}  // namespace

// Follows one pickup from the sensor's hit to the box's return. The blocks build on one another:
// the stop, the click on Attach, the last frame before and the first frame at the end of the
// cycle, then the box coming back. A step moved or left out changes what the later blocks find.
TEST_F(PickupTest, SensorStopsTheTruckAndTheCycleEmptiesTheBoxInSevenSeconds) {
    start(1, 1);
    Object& v = truck();
    Object& box = need("freeMode_trash[0]");
    takeTheWheel();
    ASSERT_FALSE(frozen(v));
    EXPECT_EQ(gm().truckCapacity, 1500) << "a capacity never written is the first-run one";

    placeBefore(v, box, -90, 1.0f);
    frames(2);
    EXPECT_TRUE(frozen(v));
    EXPECT_FALSE(controllable(v));
    EXPECT_TRUE(isShown("DumberAttactButton"));
    EXPECT_FALSE(box.get<BoxCollider>()->enabled()) << "the sensor looks through the box from now on";
    EXPECT_EQ(gm().current_garbageWeight, 400);
    // Compares addresses, so the manager has to point at this very box and not at another one of
    // the same weight.
    EXPECT_TRUE(gm().gameobjectCollide == &box);

    ASSERT_TRUE(click("DumberAttactButton"));
    EXPECT_FALSE(box.shown());
    EXPECT_FALSE(isShown("DumberAttactButton"));
    EXPECT_TRUE(isShown("vehicleTrash[0]"));
    EXPECT_TRUE(isShown("vehicleAnimCamera[0]"));
    EXPECT_EQ(need("garbageAnim[0]").get<Animator>()->currentState(), "Base Layer.garbageTruck");
    EXPECT_EQ(text("t_tautorail"), "Move Trash box at the top of truck using slider");

    // At 60 frames a second the cycle is 420 frames long. After 419 of them nothing has been
    // counted and the truck is still held; the next single frame brings the weight, the release
    // and the camera change together. A cycle one frame shorter or longer fails here.
    frames(7 * 60 - 1);
    EXPECT_EQ(gm().weight_colleted, 0);
    EXPECT_TRUE(frozen(v));
    frames(1);
    EXPECT_EQ(gm().weight_colleted, 400);
    EXPECT_EQ(text("weightText"), "400/1500");
    EXPECT_FALSE(frozen(v));
    EXPECT_TRUE(controllable(v));
    EXPECT_FALSE(isShown("vehicleAnimCamera[0]"));
    EXPECT_TRUE(isShown("vehicleCamera[0]"));
    EXPECT_FALSE(isShown("vehicleTrash[0]"));
    EXPECT_TRUE(isShown("truck1_stone[0]"));
    EXPECT_FALSE(isShown("truck1_stone[1]"));
    EXPECT_EQ(gm().stone_counter, 1);
    EXPECT_FALSE(gm().is_domperOpen);
    EXPECT_FALSE(need("garbageAnim[0]").get<Animator>()->enabled());
    EXPECT_EQ(text("t_tautorail"), "Attach other trash boxes to collect total weight");
    EXPECT_TRUE(need("freeMode_trash_garbage[0]").activeSelf()) << "the garbage model is put back at once";
    EXPECT_FALSE(box.shown()) << "the box itself comes back later";
    // The tag changes between here and the box's return: still "attach" while the box is hidden,
    // "Fill" once it is shown again 5 s later.
    EXPECT_EQ(box.tag(), "attach");

    seconds(5);
    EXPECT_TRUE(box.shown());
    EXPECT_EQ(box.tag(), "Fill");
    EXPECT_FALSE(isShown("tautorial_bar"));
}

// Each case presets a load, drives up to a box of 400 and compares the outcome. An accepted box
// leaves min(preload + 400, capacity) on board: 1400 + 400 would be 1800 and is cut to 1500, while
// 800 + 400 gives 1200 under the same capacity. A truck is refused when its load has reached the
// capacity or the level's target, whichever comes first.
TEST_F(PickupTest, LoadIsCappedAtCapacityAndAFullTruckIsSentToTheYard) {
    struct Case {
        const char* name;
        int mode, level;
        float capacity;  // < 0: key never written
        float preload;
        const char* box;
        float heading;
        bool attaches;
        float load;
        // The second number is the level's target and not the capacity, as the capacity-zero case
        // shows with "0/1500". The refused cases read 0 in front although a load was preset,
        // because a refused touch does not rewrite the text.
        const char* label;
        const char* notice;  // shown for 5 s, or null
    };
    // The two cases with a notice tell its variants apart: a load cut at the capacity shows
    // dropText01, a load past the target of 1000 but below the capacity of 1500 shows dropText. In
    // "whole target" 400 of 1950 is neither, so no notice comes. "target on board" refuses at 1000
    // although 500 more would fit.
    const Case cases[] = {
        {"over capacity", 1, 0, 1500, 1400, "freeMode_trash[0]", -90, true, 1500, "1500/1500", "dropText01"},
        {"target reached", 2, 2, -1, 800, "trash_box[1]", 90, true, 1200, "1200/1000", "dropText"},
        {"whole target", 2, 6, -1, 0, "trash_box[1]", 90, true, 400, "400/1950", nullptr},
        {"already full", 2, 3, 1500, 1500, "trash_box[1]", 90, false, 1500, "0/1200", nullptr},
        {"target on board", 2, 2, -1, 1000, "trash_box[1]", 90, false, 1000, "0/1000", nullptr},
        {"capacity zero", 1, 0, 0, 0, "freeMode_trash[0]", -90, false, 0, "0/1500", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before start() so that the level comes up with this capacity. Zero is a real
        // value here and gets written; a negative one leaves the key absent, which gives the
        // first-run 1500.
        if (c.capacity >= 0) keys::SetTruck1CurrentCapacity.set(engine.state(), c.capacity);
        start(c.mode, c.level);
        // Set after the level is up and before the truck meets the box, since that meeting decides
        // between attaching and refusing.
        gm().weight_colleted = c.preload;
        Object& v = truck();
        placeBefore(v, need(c.box), c.heading, 1.0f);
        frames(2);
        EXPECT_EQ(isShown("DumberAttactButton"), c.attaches);
        // Exactly one of the two shows: the Attach button for a truck with room, the full-load
        // message for a refused one.
        EXPECT_EQ(isShown("t_fulluLoaded"), !c.attaches);
        if (c.attaches) {
            ASSERT_TRUE(click("DumberAttactButton"));
            seconds(7);
        }
        EXPECT_EQ(gm().weight_colleted, c.load);
        EXPECT_EQ(text("weightText"), c.label);
        // The notice doubles as the flag for the way to the yard: arrow, entrance and back
        // attachment are expected with it and hidden without it. The refused cases expect none of
        // them, so it is a finished pickup that turns them on and not the touch of a full truck.
        const bool toYard = c.notice != nullptr;
        EXPECT_EQ(isShown("arrow"), toYard);
        EXPECT_EQ(isShown("roomEnterence[0]"), toYard);
        EXPECT_EQ(isShown("backAttachment[0]"), toYard);
        if (c.notice) {
            EXPECT_TRUE(isShown(c.notice));
            seconds(5);
            EXPECT_FALSE(isShown(c.notice));
        }
        // Clears the saved keys and the statics for the next round. Cases with a capacity of -1
        // rely on the key being absent, which a value written by an earlier case would spoil.
        engine.state().deleteAll();
        resetGameStatics();
    }
}

// Tells a missing key from a stored zero. Truck 1 without a key gets 3000, but with 0 stored it
// gets 0, so a default applied to a zero value would fail the last case.
TEST_F(PickupTest, ACapacityNeverWrittenIsTheFirstRunCapacity) {
    struct Case {
        int truck;
        const char* key;
        float written;  // < 0: never written
        int32_t capacity;
    };
    const Case cases[] = {{0, "SetTruck1CurrentCapacity", -1, 1500},
                          {1, "SetTruck2CurrentCapacity", -1, 3000},
                          {0, "SetTruck1CurrentCapacity", 2500, 2500},
                          {1, "SetTruck2CurrentCapacity", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.truck);
        // Done at the top of the loop, so the first case starts without keys too and a capacity
        // written in one round cannot reach the next.
        engine.state().deleteAll();
        if (c.written >= 0) engine.state().setFloat(c.key, c.written);
        start(1, 0, c.truck);
        EXPECT_EQ(gm().truckCapacity, c.capacity);
    }
}

// Checks both sides of the threshold for the door-open button: at 74 truck 0 does not offer it and
// at 75 it does, for truck 1 the same holds at 79 and 80. The hooks of the two trucks also tilt in
// opposite directions.
TEST_F(PickupTest, ManualHookControlsFollowTheSliderThresholdsOfEachTruck) {
    struct Case {
        int truck;
        float up;     // the slider value that offers the door-open button
        float hookX;  // the hook's tilt at 40 on the slider
    };
    for (const Case& c : {Case{0, 75, -40}, Case{1, 80, 40}}) {
        SCOPED_TRACE(c.truck);
        start(2, 4, c.truck);
        auto& s = *need("hookSlider").get<Slider>();
        s.setValue(40);
        // The angle may be read back as 320 where -40 is meant; wrap() takes both to -40, so the
        // comparison does not depend on the range the engine reports.
        EXPECT_NEAR(wrap(need("vehicleHook[" + std::to_string(c.truck) + "]").euler().x), c.hookX, 1e-3);
        s.setValue(c.up - 1);
        EXPECT_FALSE(isShown("DumberDoorOpenButton"));
        s.setValue(c.up);
        EXPECT_TRUE(isShown("DumberDoorOpenButton"));
        // Sets the open flag by hand in place of a press on the button. With it set, a slider near
        // its bottom offers De-Attach at 4 and withdraws it at 20.
        gm().is_domperOpen = true;
        s.setValue(4);
        EXPECT_TRUE(isShown("DumberDeAttactButton"));
        s.setValue(20);
        EXPECT_FALSE(isShown("DumberDeAttactButton"));
    }
}

// The hook slider by keys: once it is up its step down has the focus, Enter brings the box back
// down and De-Attach, coming up, takes the focus for the next Enter.
TEST_F(PickupTest, TheHookSliderStepsByKeys) {
    start(2, 4);
    pressOk();
    takeTheWheel();
    auto& s = *need("hookSlider").get<Slider>();
    // The flag has to be up before the slider comes down, because De-Attach is expected at the
    // bottom of the way and belongs to an open box.
    gm().is_domperOpen = true;
    s.setValue(75);
    setActive(Ref<Object>(&need("hookSlider")), true);
    frames(1);
    // An assertion and not an expectation: pressEnter() acts on whatever has the focus, so with
    // another control focused the presses below would test something else.
    ASSERT_EQ(focusedName(), "hookSlider_down_btn");
    // Three steps bring 75 down to 0, so a step is worth at least 25.
    for (int i = 0; i < 3; ++i) pressEnter();
    EXPECT_EQ(s.value(), 0);
    EXPECT_TRUE(isShown("DumberDeAttactButton"));
    frames(1);
    ASSERT_EQ(focusedName(), "DumberDeAttactButton");
    pressEnter();
    EXPECT_FALSE(isShown("DumberDeAttactButton"));
    EXPECT_FALSE(isShown("hookSlider"));
    EXPECT_FALSE(gm().is_domperOpen) << "the box is put back";
}

// The manual cycle by keys: Attach brings the hook slider up at rest with the text that asks for
// it, Enter on its up step lifts the box to the door, opens it and, in time, closes it. The
// cycle's own close at 7 s counts the box no second time, and none of the manual controls comes
// back once the cycle has put the box back.
TEST_F(PickupTest, TheManualCycleRunsByKeysAndCountsTheBoxOnce) {
    struct Case {
        const char* name;
        // Decides whether the door can still be closed by hand. The close button is looked for 4.2
        // s after the opening: with 0 that is about 4.2 s into the 7 s cycle and the button is up,
        // with 4 it is about 8.2 s and the cycle has already ended.
        double openAfter;  // seconds after Attach
        bool closes;
    };
    for (const Case& c : {Case{"closed by hand in time", 0, true}, Case{"opened too late to close", 4, false}}) {
        SCOPED_TRACE(c.name);
        start(2, 4);
        pressOk();
        takeTheWheel();
        placeBefore(truck(), need("trash_box[1]"), 90, 1.0f);
        frames(2);
        ASSERT_EQ(focusedName(), "DumberAttactButton");
        pressEnter();
        frames(1);
        EXPECT_TRUE(isShown("hookSlider"));
        EXPECT_EQ(text("t_tautorail"), "Move Trash box at the top of truck using slider");
        ASSERT_EQ(focusedName(), "hookSlider_up_btn");
        seconds(c.openAfter);
        // Three steps up from rest reach truck 0's threshold of 75, where the slider goes away and
        // the door-open button takes over.
        for (int i = 0; i < 3; ++i) pressEnter();
        EXPECT_FALSE(isShown("hookSlider"));
        EXPECT_EQ(text("t_tautorail"), "Press door open button to throw trash in truck");
        frames(1);
        ASSERT_EQ(focusedName(), "DumberDoorOpenButton");
        pressEnter();
        EXPECT_TRUE(gm().is_domperOpen);
        seconds(4.2);
        EXPECT_EQ(isShown("DumberDoorCloseButton"), c.closes);
        if (c.closes) {
            ASSERT_EQ(focusedName(), "DumberDoorCloseButton");
            pressEnter();
            // Closing by hand counts the box at once, well before the cycle's end. The same 400 is
            // expected again after that end, which proves the second close adds nothing.
            EXPECT_EQ(gm().weight_colleted, 400);
        }
        seconds(8);  // past the cycle's end and the slider's return 3 s after the close
        EXPECT_EQ(gm().weight_colleted, 400);
        EXPECT_EQ(gm().stone_counter, 1);
        EXPECT_FALSE(isShown("truck1_stone[1]"));
        for (const char* control :
             {"hookSlider", "DumberDoorOpenButton", "DumberDoorCloseButton", "DumberDeAttactButton"})
            EXPECT_FALSE(isShown(control)) << control;
        engine.state().deleteAll();
        resetGameStatics();
    }
}

}  // namespace cs::test

namespace cs::test {

// Runs the same pickup with both trucks and expects the chosen one's animator, hanging box and
// first stone, with the other truck's animator switched off. The load is 400 in both rounds, so
// start() has to begin with an empty truck.
TEST_F(PickupTest, TheChosenTrucksOwnHookLiftsTheBox) {
    for (int t : {1, 0}) {
        SCOPED_TRACE(t);
        start(1, 0, t);
        const std::string i = std::to_string(t), other = std::to_string(1 - t);
        placeBefore(truck(t), need("freeMode_trash[0]"), -90, 1.0f);
        frames(2);
        ASSERT_TRUE(click("DumberAttactButton"));
        EXPECT_EQ(need("garbageAnim[" + i + "]").get<Animator>()->currentState(), "Base Layer.garbageTruck");
        EXPECT_FALSE(need("garbageAnim[" + other + "]").get<Animator>()->enabled());
        EXPECT_TRUE(isShown("vehicleTrash[" + i + "]"));
        seconds(7);
        EXPECT_EQ(gm().weight_colleted, 400);
        EXPECT_TRUE(isShown((t == 0 ? "truck1_stone[0]" : "truck2_stone[0]")));
    }
}

// Samples the lift frame by frame in the truck's own space, where z runs forward and y up. It
// follows the hanging box past the cab and, at the same time, the lift camera from the driving
// view and back to it.
TEST_F(PickupTest, TheBoxRisesClearOfTheCabIntoTheHopperInViewWithoutACut) {
    start(1, 1);
    pressOk();
    takeTheWheel();
    Object& v = truck();
    placeBefore(v, need("freeMode_trash[0]"), -90, 1.0f);
    frames(2);
    const Object& drivingCam = need("vehicleCamera[0]");
    const Object& liftCam = need("vehicleAnimCamera[0]");
    const Object& hanging = need("vehicleTrash[0]");
    const scenes::VehicleShape shape = scenes::VehicleShape::garbageTruck();
    // The cab is taken as the front 2.3 of the truck's length, with its roof 2.15 above the
    // underside. These figures have to match the modelled truck, or the clearance check below
    // guards the wrong space.
    const float front = shape.length / 2, cabTop = shape.clearance + 2.15f, cabBack = front - 2.3f;
    const float top = shape.clearance + shape.height;
    const float half = 1.1f;  // half the box's width: how near its centre may come
    ASSERT_TRUE(click("DumberAttactButton"));
    EXPECT_LT(glm::distance(liftCam.position(), drivingCam.position()), 1e-3f)
        << "the lift's view starts where the driving view was";
    glm::vec3 lastEye = liftCam.position();
    float biggestStep = 0, highest = 0;
    bool overHopper = false;
    // Taken once before the loop. That holds because the truck stays frozen during the cycle; if
    // it moved, the matrix would have to be worked out again in each frame.
    const glm::mat4 toTruck = glm::inverse(v.worldMatrix());
    // Runs 419 frames, one short of the end, so the lift camera is still the one in use for every
    // sample. The frame after the loop makes the switch back.
    for (int f = 1; f < 7 * 60; ++f) {
        frames(1);
        const glm::vec3 p = glm::vec3(toTruck * glm::vec4(hanging.position(), 1));
        // The cab's stretch is widened by half a box on both ends, so a box whose edge reaches
        // over the cab counts as above it even when its centre does not.
        const bool overCab = p.z > cabBack - half && p.z < front + half;
        EXPECT_FALSE(overCab && p.y < cabTop + half) << "through the cab at frame " << f << ": " << p.y << " " << p.z;
        highest = std::max(highest, p.y);
        // Frame 210 is 3.5 s, the middle of the cycle. The box must then be behind the cab, ahead
        // of the tail and more than half its width above the truck's top.
        if (f == 210) overHopper = p.z < cabBack && p.z > -front && p.y > top + half;
        biggestStep = std::max(biggestStep, glm::distance(liftCam.position(), lastEye));
        lastEye = liftCam.position();
        if (f == 210) {
            // Without this a camera that never left its place would pass the checks for small
            // steps and for the return to the driving view.
            EXPECT_GT(glm::distance(liftCam.position(), drivingCam.position()), 5) << "its own view mid-lift";
        }
    }
    EXPECT_TRUE(overHopper) << "held over the hopper while it empties";
    EXPECT_GT(highest, top + 2);
    EXPECT_LT(biggestStep, 0.6f) << "no jump of the view from one frame to the next";
    EXPECT_LT(glm::distance(liftCam.position(), drivingCam.position()), 0.3f)
        << "back at the driving view when the cycle hands back";
    frames(1);
    EXPECT_TRUE(isShown("vehicleCamera[0]"));
    EXPECT_FALSE(isShown("vehicleAnimCamera[0]"));
}

}  // namespace cs::test
