// Handing control from the walking player to a vehicle, career level 1's five stops, and the
// driving view's recovery buttons.
#include "game/career/vehicle_body.h"
#include "game/core/saved_keys.h"
#include "support/play_fixture.h"

namespace cs::test {

using ControlTest = PlayTest;

// Runs the whole handover once for each control setting. The setting is saved before the level
// starts, and each case loads the level afresh, so the checkpoint and the frozen truck are there
// again.
TEST_F(ControlTest, ReachingTheCheckpointHandsOverToTheTruckWithTheChosenControls) {
    struct Case {
        int control;
        std::vector<int> shown;  // driving controls shown afterwards
    };
    // Setting 1 shows buttons 0 to 7. Setting 2 leaves out 2 and 3 and adds 8. Setting 0 shows
    // none, and neither does 7, which stands for a value with no controls of its own.
    const Case cases[] = {{0, {}}, {1, {0, 1, 2, 3, 4, 5, 6, 7}}, {2, {0, 1, 4, 5, 6, 7, 8}}, {7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        keys::ControlSelect.set(engine.state(), c.control);
        start(2, 9);
        Object& v = truck();
        ASSERT_TRUE(frozen(v)) << "the truck waits, frozen, for its driver";
        EXPECT_TRUE(isShown("personButton[0]"));
        takeTheWheel();
        EXPECT_FALSE(frozen(v));
        EXPECT_FALSE(isShown("player"));
        EXPECT_FALSE(isShown("player_camera"));
        EXPECT_TRUE(isShown("vehicleCamera[0]"));
        // The checkpoint can't be found at all, which is stronger than being hidden: driving back
        // over the spot can't trigger it again.
        EXPECT_EQ(obj("checkpoint[0]"), nullptr) << "a checkpoint is reached once";
        EXPECT_EQ(text("t_tautorail"), "You have to attach a trash box in front of truck hook");
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(isShown("personButton[" + std::to_string(i) + "]"));
        // All nine buttons are compared, not just the expected ones, so a button left over from
        // another setting fails too.
        for (int i = 0; i < 9; ++i) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
            EXPECT_EQ(isShown("vehicleButton[" + std::to_string(i) + "]"), expected) << i;
        }
    }
}

// Walks through the cargo round without driving: the truck is set down at each stop, is frozen
// there, and is released by the button. The fifth press wins the level instead of releasing it.
TEST_F(ControlTest, CargoLevelPlacesATrashBoxAtEachOfFiveStopsThenWins) {
    start(2, 1);
    Object& cargo = need("cargoTruck");
    EXPECT_LT(glm::distance(cargo.position(), need("cargoTruck_poistion[0]").position()), 1e-3f);
    const std::string before = text("t_tautorail");
    takeTheWheel();
    EXPECT_FALSE(frozen(cargo));
    EXPECT_TRUE(isShown("cargoTruckCamera"));
    EXPECT_EQ(text("t_tautorail"), before) << "level 1 keeps its tutorial text";

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string stop = "l1_checkPoint[" + std::to_string(i) + "]";
        // The truck is placed 1.5 below the stop's own position, and the two frames let the game
        // notice it there and freeze it.
        cargo.setPosition(need(stop).position() - glm::vec3(0, 1.5f, 0));
        frames(2);
        EXPECT_TRUE(frozen(cargo));
        EXPECT_FALSE(controllable(cargo));
        ASSERT_TRUE(click("pressBtn"));
        // The counter is the number of boxes placed, so it runs one ahead of the stop's index:
        // stop 0 leaves it at 1 and stop 4 at 5.
        EXPECT_EQ(GameManager::trash_counter, i + 1);
        EXPECT_TRUE(isShown("garbageTrashOnRoad[" + std::to_string(i) + "]"));
        EXPECT_FALSE(isShown("garbageTrashOnTruck[" + std::to_string(i) + "]"));
        EXPECT_FALSE(isShown(stop));
        // Only the first four stops hand the truck back. The frame that follows proves that the
        // level has not ended early.
        if (i < 4) {
            EXPECT_FALSE(frozen(cargo));
            EXPECT_TRUE(controllable(cargo));
            EXPECT_FALSE(isShown("pressBtn"));
            frames(1);
            EXPECT_EQ(engine.activeScene(), "Game_Play");
        }
    }
    // The last press sets the flags at once, but the scene changes only with the next frame, so
    // the flags are checked first.
    EXPECT_TRUE(GameManager::is_complete);
    EXPECT_FALSE(GameManager::is_time);
    frames(1);
    EXPECT_EQ(engine.activeScene(), "End level screen");
}

TEST_F(ControlTest, RecoveryButtonsPutTheTruckInPlay) {
    // Career, truck 1: Reset puts truck 1 (the one in play) on the career reset point.
    keys::ControlSelect.set(engine.state(), 1);
    start(2, 12, 1);
    takeTheWheel();
    Object& v = truck(1);
    // Moved away from the reset point and tilted, so that a button that did nothing could not
    // pass.
    v.setPosition({30, 2.5f, -60});
    v.setEuler({25, 70, 40});
    frames(2);
    ASSERT_TRUE(click("vehicleButton[4]"));
    frames(1);
    EXPECT_LT(glm::distance(v.position(), need("mode_2_level3[0]").position()), 0.2f);

    // Lift: to height 16 without moving sideways.
    v.setPosition({30, 2.5f, -60});
    frames(2);
    // Taken after the two frames, since the truck may have moved in them. The lift must keep
    // exactly this x and z.
    const glm::vec3 before = v.position();
    gm().resetPlayer();
    EXPECT_FLOAT_EQ(v.position().y, 16);
    EXPECT_FLOAT_EQ(v.position().x, before.x);
    EXPECT_FLOAT_EQ(v.position().z, before.z);

    // Upright: heading kept, 3 above the controller's object, the active vehicle.
    v.setPosition({30, 5, -60});
    v.setEuler({25, 70, 40});
    gm().ReloadVehicle();
    EXPECT_NEAR(v.euler().x, 0, 1e-3);
    // An upright roll may be reported just below a full turn. The remainder folds it back:
    // 359.9995 becomes -0.0005, which is within the tolerance, where a plain comparison with 0
    // would fail.
    EXPECT_NEAR(std::remainder(v.euler().z, 360.f), 0, 1e-3);
    EXPECT_NEAR(v.euler().y, 70, 1e-3);
    // The new height is measured from the GameManager object and does not depend on the 5 the
    // truck was set to.
    EXPECT_FLOAT_EQ(v.position().y, need("GameManager").position().y + 3);

    // Free mode: Reset goes back to the free mode's start.
    start(1, 0);
    takeTheWheel();
    truck().setPosition({0, 1, 0});
    frames(2);
    gm().ResetPosition();
    frames(1);
    EXPECT_LT(glm::distance(truck().position(), need("freeMode_vehicle_position[0]").position()), 0.2f);
}

}  // namespace cs::test

namespace cs::test {

TEST_F(ControlTest, OnScreenControlsWalkToTheTruckAndDriveIt) {
    keys::ControlSelect.set(engine.state(), 1);
    start(1, 0);
    // Sets the pressed state directly, unlike a click, so the button stays down over many frames
    // until it is released by another call.
    auto hold = [&](const std::string& name, bool down) { need(name).get<Button>()->setPressed(down); };
    hold("personButton[0]", true);
    seconds(1.5);
    hold("personButton[0]", false);
    ASSERT_FALSE(isShown("player")) << "walked into the checkpoint by the truck";
    Object& v = truck();
    const glm::vec3 from = v.position();
    hold("vehicleButton[0]", true);
    seconds(2);
    // The distance is measured along the truck's heading, so rolling backwards gives a negative
    // number and sliding sideways adds nothing.
    EXPECT_GT(glm::dot(v.position() - from, v.forward()), 3.f) << "the gas pedal drives forward";
    hold("vehicleButton[2]", true);
    seconds(0.5);
    EXPECT_LT(v.get<VehicleController>()->steerAngle(), -5.f) << "the left button steers left";
    hold("vehicleButton[2]", false);
    hold("vehicleButton[0]", false);
    auto& drive = *v.get<VehicleController>();
    // The brake check means something only if the truck is moving; from a standstill the loop
    // below would end at once.
    ASSERT_GT(drive.speedKmh(), 5.f);
    hold("vehicleButton[1]", true);
    int braking = 0;
    // Counts the frames until the truck is nearly still. The limit of 180 frames is 3 s at 60 a
    // second; if it is reached, the count equals 180 and the check below fails instead of the test
    // hanging.
    for (; drive.speedKmh() > 0.5f && braking < 180; ++braking) frames(1);
    EXPECT_LT(braking, 180) << "the brake stops the truck within 3 s";
    // The brake button has not been released. Once the truck has stopped, the same button drives
    // it in reverse, which shows as a negative speed.
    seconds(2);
    EXPECT_LT(drive.speedKmh(), -1.f) << "held on, it backs up";
}

// The truck is driven by full throttle on the input axis until the game itself takes it over. The
// stop must be a short roll, end in front of the box, and leave the attach button on offer.
TEST_F(ControlTest, AtATrashBoxTheGameBrakesTheTruckToAStopAndSaysSo) {
    start(1, 1);
    pressOk();
    takeTheWheel();
    Object& v = truck();
    Object& box = need("freeMode_trash[0]");
    const Object& sensor = *v.findDescendant("GarbageAttach[0]");
    EXPECT_FALSE(isShown("handOverText"));
    engine.input().setAxis("Vertical", 1);
    // Bounds the wait at 60 * 20 = 1200 frames, or 20 s. A truck that never reaches the box then
    // fails the frozen check rather than looping for ever.
    int frame = 0;
    while (!frozen(v) && frame++ < 60 * 20) frames(1);
    engine.input().setAxis("Vertical", 0);
    ASSERT_TRUE(frozen(v)) << "the sensor stops the truck at the box straight ahead";
    EXPECT_TRUE(isShown("handOverText"));
    EXPECT_TRUE(v.get<HandOverStop>()->sound.get()->isPlaying());
    // Where the game took over. The truck already counts as frozen here, yet it must still roll a
    // little in the next three frames.
    const glm::vec3 caught = v.position();
    frames(3);
    EXPECT_GT(glm::distance(v.position(), caught), 0.01f) << "it brakes, it does not stop dead";
    seconds(HandOverStop::kSeconds);
    const glm::vec3 stopped = v.position();
    frames(10);
    EXPECT_LT(glm::distance(v.position(), stopped), 1e-4f) << "standing within a second";
    // How far the box lies ahead of the sensor along the truck's heading, less 1.1. With the box's
    // position 2.0 ahead the gap is 0.9. The two limits below therefore accept a box between 1.1
    // and 2.6 ahead, and a truck that ran past it gives a negative gap.
    const float gap = glm::dot(box.position() - sensor.position(), v.forward()) - 1.1f;
    EXPECT_GT(gap, 0) << "short of the box";
    EXPECT_LT(gap, 1.5f);
    EXPECT_TRUE(isShown("DumberAttactButton"));
    seconds(2);
    EXPECT_FALSE(isShown("handOverText")) << "the notice is short";
}

// A cargo stop uses the same braking, but here the roll must not carry the truck out of the stop,
// or the button that places the box would go away and the level could not go on.
TEST_F(ControlTest, AtACargoStopTheTruckBrakesInsideTheStop) {
    start(2, 1);
    pressOk();
    takeTheWheel();
    Object& cargo = need("cargoTruck");
    engine.input().setAxis("Vertical", 1);
    int frame = 0;
    while (!frozen(cargo) && frame++ < 60 * 20) frames(1);
    engine.input().setAxis("Vertical", 0);
    ASSERT_TRUE(frozen(cargo));
    const glm::vec3 caught = cargo.position();
    // Long enough for the braking to be over, but short enough that the notice is still on the
    // screen.
    seconds(1.2);
    EXPECT_GT(glm::distance(cargo.position(), caught), 0.05f);
    EXPECT_TRUE(isShown("pressBtn")) << "still inside the stop, its button offered";
    EXPECT_TRUE(isShown("handOverText"));
}

}  // namespace cs::test
