// On-screen controls feeding the named axes, pressed the way a frontend presses them.
#include "engine/touch_controls.h"

#include <cmath>

#include "engine/ui.h"
#include "support/engine_fixture.h"

namespace cs::test {
namespace {

class TouchTest : public EngineTest {
protected:
    Input& in = engine.input();

    // A control on a 200x200 UI object whose middle is at (x, y) on the canvas.
    Object& control(const std::string& name, glm::vec2 middle, glm::vec2 size = {200, 200}) {
        Object& o = create(name);
        auto& r = o.add<UiRect>();
        r.anchor = {0, 0};
        r.pivot = {0.5f, 0.5f};
        r.size = size;
        r.offset = middle;
        o.add<Button>();
        return o;
    }
    void press(Object& o, bool down) { o.get<Button>()->setPressed(down); }
    void pointer(glm::vec2 p) { in.setPointer(p); }
};

TEST_F(TouchTest, HeldButtonsHoldTheirAxisFromTheMomentOfThePress) {
    loadScene([](Engine&) {});
    Object& gas = control("gas", {1100, 600});
    Object& left = control("left", {100, 600});
    Object& right = control("right", {300, 600});
    gas.add<HoldButton>("Vertical", 1);
    left.add<HoldButton>("Horizontal", -1);
    right.add<HoldButton>("Horizontal", 1);
    frames(1);

    press(gas, true);
    EXPECT_EQ(in.axis("Vertical"), 1);  // before any frame: the next physics step sees it
    frames(3);
    EXPECT_EQ(in.axis("Vertical"), 1);
    press(gas, false);
    EXPECT_EQ(in.axis("Vertical"), 0);

    press(left, true);
    EXPECT_EQ(in.axis("Horizontal"), -1);
    press(right, true);  // both ways at once: they cancel
    EXPECT_EQ(in.axis("Horizontal"), 0);
    press(left, false);
    EXPECT_EQ(in.axis("Horizontal"), 1);
    in.setAxisSource("Horizontal", "keyboard", -0.5f);  // another source: the strongest reads
    EXPECT_EQ(in.axis("Horizontal"), 1);
    press(right, false);
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
}

TEST_F(TouchTest, HiddenDisabledOrInertButtonsGiveNothing) {
    loadScene([](Engine&) {});
    Object& jump = control("jump", {600, 600});
    auto& hold = jump.add<HoldButton>("Vertical", 1, "Jump");
    int scenePresses = 0;
    jump.get<Button>()->onPressChanged = [&](bool down) { scenePresses += down; };
    jump.get<HoldButton>()->setEnabled(false);
    jump.get<HoldButton>()->setEnabled(true);  // hooked after the scene's handler: both run
    press(jump, true);
    EXPECT_EQ(in.axis("Vertical"), 1);
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_EQ(scenePresses, 1);

    jump.setActive(false);  // hidden while held
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_FALSE(in.button("Jump"));
    jump.setActive(true);
    press(jump, true);
    EXPECT_EQ(in.axis("Vertical"), 1);
    hold.setEnabled(false);
    EXPECT_EQ(in.axis("Vertical"), 0);
    press(jump, false);
    press(jump, true);
    EXPECT_EQ(in.axis("Vertical"), 0);
    hold.setEnabled(true);
    EXPECT_EQ(in.axis("Vertical"), 1);  // still held down when enabled again
    press(jump, false);

    jump.get<Button>()->interactable = false;
    press(jump, true);
    EXPECT_EQ(in.axis("Vertical"), 0);
}

TEST_F(TouchTest, DragAreaTurnsEachFramesMovementIntoLookAxes) {
    loadScene([](Engine&) {});
    Object& area = control("look", {900, 360}, {700, 720});
    area.add<DragArea>(0.1f);
    pointer({900, 300});
    frames(1);
    pointer({950, 300});  // moving without a press does nothing
    frames(1);
    EXPECT_EQ(in.axis("Mouse X"), 0);

    press(area, true);
    frames(1);
    pointer({1000, 280});  // 50 right, 20 up
    frames(1);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 2);
    frames(1);  // held still
    EXPECT_EQ(in.axis("Mouse X"), 0);
    EXPECT_EQ(in.axis("Mouse Y"), 0);
    pointer({980, 330});
    frames(1);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), -2);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -5);
    press(area, false);
    pointer({1100, 330});
    frames(1);
    EXPECT_EQ(in.axis("Mouse X"), 0);
    EXPECT_EQ(in.axis("Mouse Y"), 0);
}

TEST_F(TouchTest, JoystickGivesTheOffsetFromItsMiddle) {
    loadScene([](Engine&) {});
    Object& stick = control("stick", {200, 500});  // radius 100
    auto& js = stick.add<TouchJoystick>();
    Object& knob = create("knob", &stick);
    knob.add<UiRect>();
    js.knob = &knob;
    struct Case {
        glm::vec2 at;
        glm::vec2 value;
    };
    const Case cases[] = {
        {{300, 500}, {1, 0}},           // right edge
        {{200, 450}, {0, 0.5f}},        // halfway up
        {{200, 900}, {0, -1}},          // far below: at most 1
        {{205, 503}, {0, 0}},           // the dead zone
        {{271, 571}, {0.71f, -0.71f}},  // down-right, just past the rim
    };
    press(stick, true);
    for (const Case& c : cases) {
        pointer(c.at);
        frames(1);
        EXPECT_NEAR(in.axis("Horizontal"), c.value.x, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(in.axis("Vertical"), c.value.y, 0.01f) << c.at.x << "," << c.at.y;
    }
    EXPECT_NEAR(glm::length(knob.get<UiRect>()->offset), 100, 0.5f);
    press(stick, false);
    frames(1);
    EXPECT_EQ(in.axis("Horizontal"), 0);
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_EQ(knob.get<UiRect>()->offset, glm::vec2(0));
}

TEST_F(TouchTest, SteeringWheelFollowsTheFingerRoundAndSpringsBack) {
    loadScene([](Engine&) {});
    Object& wheel = control("wheel", {200, 500});
    auto& sw = wheel.add<SteeringWheelControl>();
    sw.maxAngle = 180;
    sw.returnSpeed = 360;
    auto at = [](float degrees) {  // a point on the rim, clockwise from the right
        const float a = glm::radians(degrees);
        return glm::vec2(200 + 90 * std::cos(a), 500 + 90 * std::sin(a));
    };
    pointer(at(-90));  // grabbed at the top
    press(wheel, true);
    frames(1);
    EXPECT_EQ(in.axis("Horizontal"), 0);
    for (float a = -90; a <= 0; a += 15) {  // a quarter turn clockwise
        pointer(at(a));
        frames(1);
    }
    EXPECT_NEAR(sw.angle(), 90, 0.01f);
    EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_NEAR(wheel.localEuler().z, 90, 0.01f);
    for (float a = 0; a <= 200; a += 20) {  // on past the lock, across the left side
        pointer(at(a));
        frames(1);
    }
    EXPECT_EQ(sw.angle(), 180);
    EXPECT_EQ(in.axis("Horizontal"), 1);
    for (float a = 200; a >= -140; a -= 20) {  // all the way back the other way
        pointer(at(a));
        frames(1);
    }
    EXPECT_NEAR(sw.angle(), -160, 0.01f);

    press(wheel, false);
    frames(15);  // a quarter second at 360 degrees a second
    EXPECT_NEAR(sw.angle(), -70, 0.5f);
    EXPECT_NEAR(in.axis("Horizontal"), -70.f / 180, 0.01f);
    frames(30);
    EXPECT_EQ(sw.angle(), 0);
    EXPECT_EQ(in.axis("Horizontal"), 0);
}

TEST_F(TouchTest, DestroyedControlsLetGo) {
    loadScene([](Engine&) {});
    Object& gas = control("gas", {1100, 600});
    gas.add<HoldButton>("Vertical", 1);
    Object& wheel = control("wheel", {200, 500});
    wheel.add<SteeringWheelControl>();
    press(gas, true);
    pointer({290, 500});
    press(wheel, true);
    frames(1);
    pointer({200, 590});
    frames(1);
    ASSERT_GT(in.axis("Horizontal"), 0.3f);
    engine.world().destroy(gas);
    engine.world().destroy(wheel);
    frames(1);
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_EQ(in.axis("Horizontal"), 0);
}

}  // namespace
}  // namespace cs::test
