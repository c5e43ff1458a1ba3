// The driver's dashboard in the gameplay scene: speed in the saved unit, gear, assist lamps.
#include "game/actors/dashboard.h"

#include <cstdlib>

#include "game/core/saved_keys.h"
#include "support/play_fixture.h"

namespace cs::test {

using DashboardTest = PlayTest;

namespace {
// An open stretch east of the yard with no trash box on it: the truck faces south along it.
void putOnOpenRoad(Object& v) {
    // The height is kept from where the truck stood, so it is neither dropped nor sunk into the
    // road.
    v.setPosition({284.5f, v.position().y, -5});
    v.setEuler({0, 180, 0});
}
}  // namespace

// Each unit gets a fresh start of the gameplay scene, and the panel is followed through the
// instructions, on foot, at the wheel and under the pause menu.
TEST_F(DashboardTest, ShowsTheSpeedInTheSavedUnitWhileDriving) {
    struct Case {
        int unit;
        const char* name;
        float perKmh;
    };
    for (const Case& c : {Case{0, "km/h", 1.f}, Case{1, "mph", 0.621371f}}) {
        SCOPED_TRACE(c.name);
        // The unit is saved before the scene starts, so the dashboard finds it there.
        keys::SetUnits.set(engine.state(), c.unit);
        start(1, 1);
        EXPECT_FALSE(isShown("dashboard")) << "the instruction panel covers the screen";
        pressOk();
        EXPECT_FALSE(isShown("dashboard")) << "no gauges on foot";
        takeTheWheel();
        Object& v = truck();
        putOnOpenRoad(v);
        engine.input().setAxis("Vertical", 1);
        seconds(4);
        ASSERT_TRUE(isShown("dashboard"));
        const float kmh = v.get<VehicleController>()->speedKmh();
        // Below this speed the units would be hard to tell apart. At 10 km/h the mph figure is
        // 6.2, a gap well beyond the tolerance of 1.5.
        ASSERT_GT(kmh, 10);
        EXPECT_EQ(text("unitText"), c.name);
        EXPECT_NEAR(std::atof(text("speedText").c_str()), kmh * c.perKmh, 1.5f);
        EXPECT_NE(text("gearText"), "N");
        EXPECT_NE(text("gearText"), "R");
        click("pause_btn");
        frames(1);
        EXPECT_FALSE(isShown("dashboard")) << "the pause menu covers it";
        // The axis would otherwise stay held into the next round.
        engine.input().setAxis("Vertical", 0);
    }
}

// The same hard stop is driven twice, with the assist on and off, so a lamp that merely follows
// the brake would fail the second run.
TEST_F(DashboardTest, TheAbsLampLightsOnlyWhileAntiLockBrakingActs) {
    for (bool abs : {true, false}) {
        SCOPED_TRACE(abs);
        start(1, 1);
        pressOk();
        takeTheWheel();
        Object& v = truck();
        auto* drive = v.get<VehicleController>();
        drive->antiLockBraking = abs;
        putOnOpenRoad(v);
        engine.input().setAxis("Vertical", 1);
        seconds(5);
        engine.input().setAxis("Vertical", 0);
        engine.input().setAxis("Brake", 1);
        // Both count frames out of the two seconds of braking; each true adds 1.
        int lit = 0, acting = 0;
        for (int i = 0; i < 120; ++i) {
            frames(1);
            lit += isShown("abs_lamp");
            acting += drive->absActing();
        }
        engine.input().setAxis("Brake", 0);
        if (abs) {
            EXPECT_GT(acting, 0) << "a hard stop from speed brings ABS in";
            // The lamp may stay lit longer than the assist acts, but not for fewer frames.
            EXPECT_GE(lit, acting);
        } else {
            EXPECT_EQ(lit, 0);
        }
        EXPECT_FALSE(isShown("tcs_lamp"));
        seconds(1);
        EXPECT_FALSE(isShown("abs_lamp")) << "it goes out once the assist rests";
    }
}

// The neutral flag outranks the gear number, so 3 reads "N" while it is set. Gear 0 shows as "1",
// the same as a first forward gear.
TEST(GearName, ReadsReverseNeutralAndForward) {
    EXPECT_EQ(gearName(-1, false), "R");
    EXPECT_EQ(gearName(3, true), "N");
    EXPECT_EQ(gearName(3, false), "3");
    EXPECT_EQ(gearName(0, false), "1");
}

}  // namespace cs::test
