// The parking scene on its real builder and physics: every level's lot, the truck on its spawn,
// and driving into the bay or into the barriers.
#include "scenes/parking_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "game/modes/parking_level.h"
#include "game/modes/parking_manager.h"
#include "scenes/build_list.h"

namespace cs::test {

class ParkingSceneTest : public ::testing::Test {
protected:
    Engine engine;

    void SetUp() override { scenes::registerScenes(engine); }
    void start(int32_t level) {
        engine.state().setInt("parkingLevel", level);
        engine.loadSceneNow(*engine.scenePosition("ParkingMode"));
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    Object& obj(const std::string& name) {
        Object* o = engine.world().find(name);
        if (!o) o = engine.world().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool isShown(const std::string& name) { return obj(name).shown(); }
    ParkingLevel& rules() { return *obj("player").get<ParkingLevel>(); }
    static glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }
};

// Distance from a point to the lane's centre line and the side it lies on.
struct LanePlace {
    float distance;
    float side;  // signed offset from the nearest leg, toward the leg's left
};

LanePlace placeOn(const std::vector<glm::vec2>& path, glm::vec2 p) {
    LanePlace best{1e9f, 0};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec2 a = path[i], b = path[i + 1];
        const glm::vec2 d = glm::normalize(b - a);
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
        ASSERT_GE(lay.path.size(), 2u);
        const glm::vec2 lastLeg = lay.path.back() - lay.path[lay.path.size() - 2];
        EXPECT_GE(glm::length(lastLeg), scenes::kBayLength + 8) << "room to line up before the bay";
        EXPECT_GE(lay.bayWidth, kTruckWidth + 0.8f);
        EXPECT_GT(lay.laneWidth, lay.bayWidth);
        for (glm::vec2 post : lay.posts) {
            const LanePlace at = placeOn(lay.path, post);
            const float half = lay.laneWidth / 2;
            const float gap = std::max(half - at.side, half + at.side) - 0.5f;  // posts are 1 m wide
            EXPECT_GE(gap, kTruckWidth + 1) << "post at " << post.x << "," << post.y;
            EXPECT_GT(glm::distance(post, lay.path.back()), scenes::kBayLength + 2) << "posts stay out of the bay";
            EXPECT_GT(glm::distance(post, lay.path.front()), 6) << "and clear of the spawn";
        }
    }
}

TEST_F(ParkingSceneTest, EveryLevelStartsWithTheTruckRestingClearOfItsBarriers) {
    for (int level = 0; level < kParkingLevels; ++level) {
        SCOPED_TRACE(level);
        start(level);
        const glm::vec3 spawn = obj("spawnPoints[" + std::to_string(level) + "]").position();
        seconds(2);
        EXPECT_EQ(rules().hitCount, 0);
        EXPECT_LT(glm::distance(flat(obj("player").position()), flat(spawn)), 0.5f);
        EXPECT_TRUE(isShown("levels[" + std::to_string(level) + "]"));
        EXPECT_EQ(engine.world().findAllWithTag("Finish").size(), 1u) << "one spot in play";
        EXPECT_GT(engine.world().findAllWithTag("Barrier").size(), 20u);
        EXPECT_TRUE(isShown("parking_spot"));
        EXPECT_FALSE(isShown("levelCompletePanel"));
        EXPECT_FALSE(isShown("levelFailPanel"));
        EXPECT_EQ(obj("levelNumberText").get<Label>()->text(), text::twoDigits(level + 1));
    }
}

}  // namespace cs::test
