// The city of "Game_Play" lives while nobody drives: traffic, people, spinning and scrolling
// things and the creatures, on the real scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/visual.h"
#include "game/actors/creatures.h"
#include "game/actors/scenery_motion.h"
#include "game/core/saved_keys.h"
#include "scenes/build_list.h"

namespace cs::test {

// Loads the real city scene into an engine, steps it at a fixed 60 frames a second and looks at
// what has changed. The scenes must be registered before one can be found by name and loaded.
// gtest builds a new fixture for each test, so no movement carries over from one to the next.
class CityLifeTest : public ::testing::Test {
protected:
    Engine engine;
    void SetUp() override {
        scenes::registerScenes(engine);
        keys::SelectMode.set(engine.state(), 1);  // free mode: no countdown, nobody at the wheel
        engine.loadSceneNow(*engine.scenePosition("Game_Play"));
    }
    void seconds(double s) {
        // Rounding keeps floating-point error from dropping a frame: seconds(2) is exactly 120
        // steps.
        for (long i = 0, n = std::lround(s * 60); i < n; ++i) engine.frame(1.0 / 60.0);
    }
    std::map<const Object*, glm::vec3> positions() {
        std::map<const Object*, glm::vec3> out;
        engine.world().forEachObject([&](Object& o) {
            if (o.shown()) out[&o] = o.position();
        });
        return out;
    }
    Object& obj(const std::string& name) {
        Object* o = engine.world().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
};

TEST_F(CityLifeTest, InFreeModeWithNobodyDrivingTheCityMoves) {
    seconds(2);
    const auto before = positions();
    seconds(10);
    std::set<std::string> kinds;
    int moved = 0;
    for (const auto& [o, p] : positions()) {
        const auto it = before.find(o);
        // This is net displacement between two snapshots, not distance travelled, so something
        // that loops back to its start counts as still. Objects hidden in either snapshot drop out
        // too.
        if (it == before.end() || glm::distance(it->second, p) < 0.05f) continue;
        ++moved;
        // "traffic[3]" counts as "traffic"; a name without a bracket stays whole, since find then
        // returns npos.
        const std::string root = o->name().substr(0, o->name().find('['));
        kinds.insert(root);
    }
    EXPECT_GE(moved, 40);
    for (const char* k : {"traffic", "pedestrian", "dragon_carrier", "conveyor_load"}) EXPECT_TRUE(kinds.count(k)) << k;
    EXPECT_FALSE(kinds.count("vehicle")) << "the trucks wait where they were put";

    // The fans and the sign turn, the belt and the water scroll, the spider changed colour
    // after its first loop and the dragon's wings are heard.
    EXPECT_NE(obj("fan_rotor[0]").localEuler(), glm::vec3(0));
    const Object& belt = obj("conveyor");
    EXPECT_NE(belt.get<TextureMovement>()->arrowMat->textureOffset.x, 0);
    const ControlSpidy& spider = *obj("spider").get<ControlSpidy>();
    EXPECT_EQ(spider.changeColor, 1);
    EXPECT_EQ(spider.mat->color, spider.color[1]);
    EXPECT_TRUE(obj("dragon").get<WingsSound>()->Wings_sound.get()->isPlaying());
}

TEST_F(CityLifeTest, CarsAndPeopleHaveNothingATruckCouldRunInto) {
    for (const char* tag : {"Traffic", "Pedestrian"}) {
        const std::vector<Object*> movers = engine.world().findAllWithTag(tag);
        EXPECT_GE(movers.size(), 6u) << tag;
        int parts = 0;
        engine.world().forEachObject([&](Object& o) {
            // Climbing from each object to the root catches colliders on child parts as well as on
            // the tagged object itself.
            for (const Object* p = &o; p; p = p->parent())
                if (std::find(movers.begin(), movers.end(), p) != movers.end()) {
                    ++parts;
                    EXPECT_EQ(o.get<Collider>(), nullptr) << o.name();
                    break;
                }
        });
        // Without a minimum, the collider check would pass even if the walk matched nothing.
        EXPECT_GT(parts, 20) << tag;
    }
}

}  // namespace cs::test
