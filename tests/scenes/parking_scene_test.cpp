// The parking scene on its real builder and physics: every level's lot, the truck on its spawn,
// and driving into the bay or into the barriers.
#include "scenes/parking_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"
#include "game/modes/parking_level.h"
#include "game/modes/parking_manager.h"
#include "parking_pilot.h"
#include "scenes/build_list.h"
#include "services/vehicle_controller.h"
#include "support/game_harness.h"

namespace cs::test {

// The level under test is chosen through the saved state, as start() stores it and then loads the
// scene. Tests may call start() repeatedly, and the state carries over from one load to the next.
class ParkingSceneTest : public GameHarness {
protected:
    // Has to run before start(), which looks the scene up by name and dereferences the result
    // unchecked.
    void SetUp() override { scenes::registerScenes(engine); }
    void start(int32_t level) {
        // Stored before the load, so that the scene comes up on this level and not on the one
        // saved earlier.
        keys::parkingLevel.set(engine.state(), level);
        engine.loadSceneNow(*engine.scenePosition("ParkingMode"));
        frames(1);
    }
    // Looked up afresh on each call, so it follows the player of the scene now loaded. Don't keep
    // the reference across a reload.
    ParkingLevel& rules() { return *need("player").get<ParkingLevel>(); }
    // Drops the height: the y of the result is the world's z.
    static glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }
    ::testing::AssertionResult park();
};

// Distance from a point to the lane's centre line and the side it lies on.
struct LanePlace {
    float distance;
    // For a leg along +z the left is toward -x, so a point 2 m to the -x side has side +2.
    float side;  // signed offset from the nearest leg, toward the leg's left
};

// Projects the point onto each leg and keeps the nearest; on a tie the earlier leg wins.
// Neighbouring path points must differ, since a leg of zero length has no direction. With fewer
// than two points the huge starting distance comes back.
LanePlace placeOn(const std::vector<glm::vec2>& path, glm::vec2 p) {
    LanePlace best{1e9f, 0};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec2 a = path[i], b = path[i + 1];
        const glm::vec2 d = glm::normalize(b - a);
        // Clamped to the leg, so a point beyond an end is measured to that end. For a leg from
        // (0,0) to (0,10) and the point (-3,14), t is 10, the distance 5 and the side 3: past an
        // end the two differ.
        const float t = std::clamp(glm::dot(p - a, d), 0.f, glm::distance(a, b));
        const glm::vec2 q = a + d * t;
        const float dist = glm::distance(p, q);
        if (dist < best.distance) best = {dist, glm::dot(p - q, glm::vec2(-d.y, d.x))};
    }
    return best;
}

TEST(ParkingLayouts, TwentyLevelsWithRoomToDriveRoundEveryPost) {
    const auto& layouts = scenes::parkingLayouts();
    ASSERT_EQ(static_cast<int>(layouts.size()), kParkingLevels);
    constexpr float kTruckWidth = 2.5f;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        const scenes::ParkingLayout& lay = layouts[i];
        // Fatal on failure, because the last leg is read at size() - 2, which would wrap round on
        // a shorter path.
        ASSERT_GE(lay.path.size(), 2u);
        const glm::vec2 lastLeg = lay.path.back() - lay.path[lay.path.size() - 2];
        EXPECT_GE(glm::length(lastLeg), scenes::kBayLength + 10) << "room to line up before the bay";
        EXPECT_GE(lay.bayWidth, kTruckWidth + 0.8f);
        EXPECT_GT(lay.laneWidth, lay.bayWidth);
        for (glm::vec2 post : lay.posts) {
            const LanePlace at = placeOn(lay.path, post);
            const float half = lay.laneWidth / 2;
            // The wider of the two passages beside the post. In a 10 m lane with the post 1 m to
            // the left, the sides are 4 and 6, and the gap is 6 - 0.5 = 5.5 m.
            const float gap = std::max(half - at.side, half + at.side) - 0.5f;  // posts are 1 m wide
            EXPECT_GE(gap, kTruckWidth + 1) << "post at " << post.x << "," << post.y;
            // Half the post plus half the truck is 1.75 m. A post nearer the centre line than that
            // overlaps a truck driving along the middle.
            EXPECT_LT(std::abs(at.side), 0.5f + kTruckWidth / 2)
                << "post at " << post.x << "," << post.y << " stands in the way of a truck going straight";
            EXPECT_GT(glm::distance(post, lay.path.back()), scenes::kBayLength + 2) << "posts stay out of the bay";
            EXPECT_GT(glm::distance(post, lay.path.front()), 12) << "and well clear of the spawn";
        }
    }
}

TEST_F(ParkingSceneTest, EveryLevelStartsWithTheTruckRestingClearOfItsBarriers) {
    for (int level = 0; level < kParkingLevels; ++level) {
        SCOPED_TRACE(level);
        start(level);
        const glm::vec3 spawn = need("spawnPoints[" + std::to_string(level) + "]").position();
        // Time for the truck to settle on its wheels, and for a barrier overlapping the spawn to
        // show up as a hit.
        seconds(2);
        EXPECT_EQ(rules().hitCount, 0);
        // Compared without height, so settling on the suspension does not count as drift.
        EXPECT_LT(glm::distance(flat(need("player").position()), flat(spawn)), 0.5f);
        EXPECT_TRUE(isShown("levels[" + std::to_string(level) + "]"));
        EXPECT_EQ(engine.world().findAllWithTag("Finish").size(), 1u) << "one spot in play";
        EXPECT_GE(engine.world().findAllWithTag("Barrier").size(), 8u) << "both sides, both ends, the bay";
        EXPECT_TRUE(isShown("parking_spot"));
        EXPECT_FALSE(isShown("levelCompletePanel"));
        EXPECT_FALSE(isShown("levelFailPanel"));
        EXPECT_EQ(text("levelNumberText"), text::twoDigits(level + 1));
    }
}

// Drives the level in play into its bay; says where the truck got stuck and what it hit if not.
::testing::AssertionResult ParkingSceneTest::park() {
    // Read from the manager instead of passed in, so park() also works after the game has moved to
    // the next level by itself.
    const int32_t level = ParkingManager::instance.get()->currentLevel;
    Object& truck = need("player");
    // Searched under the level in play, so that a spot of the same name in another level is not
    // watched by mistake.
    Object* spot = need("levels[" + std::to_string(level) + "]").findDescendant("parking_spot");
    if (!spot) return ::testing::AssertionFailure() << "no parking spot";
    app::ParkingPilot pilot(app::parkingRoute(scenes::parkingLayouts()[static_cast<std::size_t>(level)]));
    // The spot going inactive is the sign that the truck has parked. The cap of 7200 frames, two
    // minutes at 60 a second, ends the run of a truck that is stuck.
    for (int f = 0; f < 60 * 120 && spot->activeSelf(); ++f) {
        pilot.drive(engine, truck, truck.get<VehicleController>()->speedKmh());
        frames(1);
    }
    // The axes keep their last value, so they are released here or the pilot's final input would
    // leak into the steps that follow.
    engine.input().setAxis("Vertical", 0);
    engine.input().setAxis("Horizontal", 0);
    std::string hits;
    // A block that was hit carries the tag "cube", so this lists just the ones touched, with their
    // places.
    for (const Object* b : engine.world().findAllWithTag("cube"))
        hits += " " + b->name() + "@" + std::to_string(b->position().x) + "," + std::to_string(b->position().z);
    if (spot->activeSelf())
        return ::testing::AssertionFailure()
               << "stopped at " << truck.position().x << "," << truck.position().z << " after" << hits;
    // Reaching the bay is not enough: a run that parks with a bump fails too.
    if (rules().hitCount != 0) return ::testing::AssertionFailure() << "parked after" << hits;
    return ::testing::AssertionSuccess();
}

TEST_F(ParkingSceneTest, EveryLevelCanBeParkedWithoutTouchingABarrier) {
    int32_t cash = 0;
    for (int level = 0; level < kParkingLevels; ++level) {
        SCOPED_TRACE(level);
        start(level);
        // Fatal, since a level left unparked would also upset the running cash total for the later
        // ones.
        ASSERT_TRUE(park());
        EXPECT_TRUE(need("player").get<RigidBody>()->isKinematic());
        EXPECT_FALSE(need("player").get<VehicleController>()->enabled());
        EXPECT_TRUE(isShown("endingCam"));
        seconds(4.1);
        const bool last = level == kLastParkingLevel;
        // Exactly one of the two panels may be up: the final one on the last level, the ordinary
        // one on the others.
        EXPECT_EQ(isShown("FinalCompletePanel"), last);
        EXPECT_EQ(isShown("levelCompletePanel"), !last);
        cash += kParkingReward;
        // The cash is saved state and survives each reload, so after n levels it must be n
        // rewards.
        EXPECT_EQ(keys::TotalCash.get(engine.state()), cash);
    }
}

TEST_F(ParkingSceneTest, NextLevelReloadsTheSceneOnTheFollowingLevelUpToTheFinalPanel) {
    // Levels count from zero, so 18 is the last but one and 19 the last.
    start(18);
    ASSERT_TRUE(park());
    seconds(4.1);
    ASSERT_TRUE(isShown("reward_page"));
    EXPECT_FALSE(isShown("rewardAdBtn")) << "no ad manager, no video";
    ASSERT_TRUE(click("close_btn"));
    ASSERT_TRUE(isShown("next_page"));
    ASSERT_TRUE(click("next_btn"));
    // The click saves the next level at once, while the manager stays on 18 until the scene
    // reloads under the cover.
    EXPECT_EQ(keys::parkingLevel.get(engine.state()), 19);
    EXPECT_TRUE(isShown("loadingPanel"));
    // This wait and the next add up to 10.1 s, checking just before and just after the cover's 10
    // s.
    seconds(9.9);
    EXPECT_EQ(ParkingManager::instance.get()->currentLevel, 18) << "the cover stays 10 s";
    seconds(0.2);
    ASSERT_EQ(ParkingManager::instance.get()->currentLevel, 19);
    EXPECT_TRUE(isShown("levels[19]"));
    EXPECT_FALSE(isShown("levels[18]"));
    EXPECT_FALSE(isShown("loadingPanel"));
    EXPECT_EQ(rules().hitCount, 0);
    ASSERT_TRUE(park());
    seconds(4.1);
    EXPECT_TRUE(isShown("FinalCompletePanel"));
    EXPECT_EQ(engine.world().find("next_btn"), nullptr) << "no level after the last";
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 2 * kParkingReward);
    // Finishing the last level must not push the saved level on to 20, for which there is no
    // layout.
    EXPECT_EQ(keys::parkingLevel.get(engine.state()), 19);
}

TEST_F(ParkingSceneTest, OnScreenPedalsAndSteeringDriveTheTruck) {
    start(0);
    const float startZ = need("player").position().z;
    Button& gas = *need("accelerate_btn").get<Button>();
    gas.setPressed(true);
    // Checked with no frame run in between: pressing the button sets the axis at once.
    EXPECT_EQ(engine.input().axis("Vertical"), 1);
    seconds(3);
    EXPECT_GT(need("player").position().z - startZ, 2) << "forward along the lane";
    gas.setPressed(false);
    EXPECT_EQ(engine.input().axis("Vertical"), 0);
    Button& right = *need("steer_right_btn").get<Button>();
    right.setPressed(true);
    EXPECT_EQ(engine.input().axis("Horizontal"), 1);
    right.setPressed(false);
    // Still held when the pause button is clicked, so the pause has to stop the truck despite live
    // input.
    need("brake_btn").get<Button>()->setPressed(true);
    EXPECT_EQ(engine.input().axis("Vertical"), -1);
    click("pause_btn");
    EXPECT_TRUE(isShown("pausePanel"));
    EXPECT_TRUE(need("player").get<RigidBody>()->isKinematic()) << "the pause button freezes the truck";
}

TEST_F(ParkingSceneTest, ThreeBumpsIntoTheBarriersFailTheLevel) {
    start(0);
    Input& in = engine.input();
    in.setAxis("Vertical", -1);  // back into the lane's closed end, one whole block
    seconds(5);
    // The truck keeps pushing for five seconds, yet the contact counts once.
    EXPECT_EQ(rules().hitCount, 1) << "one bump, one heart";
    // Hearts go from the highest index down, so the first hit takes hearts[2].
    EXPECT_EQ(need("hearts[2]").get<Image>()->color, ParkingLevel::kHeartLost);
    EXPECT_EQ(need("hearts[1]").get<Image>()->color, ParkingLevel::kHeartHeld);
    // Then into the side and back again until the hearts are gone.
    for (int bump = 0; bump < 6 && rules().hitCount < 3; ++bump) {
        // Even turns drive forward to the right, odd ones back to the left, so the truck leaves
        // one row before it meets another.
        in.setAxis("Vertical", bump % 2 ? -1.f : 1.f);
        in.setAxis("Horizontal", bump % 2 ? -1.f : 1.f);
        // Ends at the third hit, or after 480 frames if this turn brings none.
        for (int f = 0; f < 60 * 8 && rules().hitCount < 3; ++f) frames(1);
    }
    ASSERT_GE(rules().hitCount, 3);
    EXPECT_TRUE(need("player").get<RigidBody>()->isKinematic()) << "frozen at the third hit";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(need("hearts[" + std::to_string(i) + "]").get<Image>()->color, ParkingLevel::kHeartLost);
    // Ties the count to the blocks: a block counted twice would make the hits outnumber the tags.
    EXPECT_EQ(static_cast<int>(engine.world().findAllWithTag("cube").size()), rules().hitCount)
        << "each block hit is retagged";
    EXPECT_TRUE(isShown("heartsAnim"));
    seconds(2.1);
    EXPECT_TRUE(isShown("levelFailPanel"));
    EXPECT_FALSE(isShown("levelCompletePanel"));
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 0);
}

TEST_F(ParkingSceneTest, AScrapeAlongARowCostsOneHeart) {
    start(0);  // a straight lane along +z, 10 m wide
    Input& in = engine.input();
    Object& truck = need("player");
    // Close beside the row on the right, nosing into it a little, and on along it.
    truck.setPosition({3.75f, 0.05f, -22});
    // Four degrees of yaw point the nose toward +x. With a width of 2.5 m, a truck centred at x
    // 3.75 reaches x 5, half the lane's width.
    truck.setEuler({0, 4, 0});
    frames(2);
    in.setAxis("Vertical", 0.8f);
    in.setAxis("Horizontal", 0.15f);
    // Taken after the two frames, so the jump to the new place is not counted as distance driven.
    const float z0 = truck.position().z;
    for (int f = 0; f < 60 * 8 && truck.position().z - z0 < 16; ++f) frames(1);
    // Guards the checks below: a truck stuck at its first block would also show a single hit.
    EXPECT_GT(truck.position().z - z0, 8) << "scraped along the row, past its blocks";
    EXPECT_EQ(rules().hitCount, 1);
    EXPECT_EQ(engine.world().findAllWithTag("cube").size(), 1u);
}

TEST_F(ParkingSceneTest, HeldGasDoesNotDriveUnderTheResumeCover) {
    start(0);
    Input& in = engine.input();
    Object& truck = need("player");
    // Never released in this test, so the gas is down through pause, cover and resumed play.
    in.setAxis("Vertical", 1);
    seconds(1);
    click("pause_btn");
    seconds(1);
    click("resume_btn");
    ASSERT_TRUE(isShown("loadingPanel"));
    // Taken once the cover is up, so the drive before the pause does not count.
    const glm::vec3 before = truck.position();
    seconds(9.8);
    EXPECT_TRUE(isShown("loadingPanel"));
    EXPECT_LT(glm::distance(truck.position(), before), 0.1f) << "driven blind under the cover";
    // Brings the time since the resume click to 11.8 s, which leaves the held gas a moment to move
    // the truck over 1 m.
    seconds(2);
    EXPECT_FALSE(isShown("pausePanel"));
    EXPECT_GT(glm::distance(truck.position(), before), 1) << "play goes on once the cover lifts";
}

}  // namespace cs::test
