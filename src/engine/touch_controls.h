#pragma once
// On-screen controls: components on UI objects that turn presses into the named input axes.
//
// Each sits on an object with a Button (and a UiRect, for the ones that follow the finger). The
// frontend presses the Button (Button::setPressed) and moves the pointer (Input::setPointer) —
// the desktop frontend does it for the mouse, a bot or a test can do it directly. The controls
// write the axes under the input source "touch"; several controls may share an axis (a left and
// a right button on "Horizontal"): their shares add up, clamped to -1..1 (look drags are not
// clamped: they are movements, not positions). A keyboard or pad
// writes its own sources, and the axis reads whichever is strongest. A hidden or disabled
// control, and a button that is let go, gives its share back at once.
//
//     auto& gas = kit::button(e, "vehicleButton[0]", canvas, place, "Gas", nullptr);
//     gas.add<HoldButton>("Vertical", 1);
//
// Buttons feed their axis the moment they are pressed, so the next physics step already sees
// it. Controls that follow the finger update once a frame; "Mouse X"/"Mouse Y" carry the drag
// of the last frame and are meant to be read in update(). The pointer is a single one: a
// pointer-following control reads Input::pointer() while its button is held.
#include <glm/glm.hpp>
#include <string>

#include "engine/object.h"

namespace cs {

// Holds an axis at `value` while its button is held (pedals, the brake, steering buttons, the
// walking buttons); optionally also holds a virtual button (Input::press) by name, or only that
// with an empty axis (the horn).
class HoldButton : public Component {
public:
    HoldButton(std::string axis, float value = 1, std::string virtualButton = {})
        : axis(std::move(axis)), value(value), virtualButton(std::move(virtualButton)) {}
    ~HoldButton() override;
    std::string axis;
    float value;
    std::string virtualButton;

    bool held() const { return held_; }
    void onEnable() override;
    void onDisable() override;
    // From the button's press handler, which the control chains in front of the scene's own
    // when it is shown (a handler set on the button later replaces it until then).
    void pressChanged(bool down);

private:
    void hold(bool down);
    bool held_ = false;
};

// Dragging across the area while it is held turns the pointer's movement of each frame into
// "Mouse X" (right +) and "Mouse Y" (up +), scaled by `sensitivity` per canvas unit.
class DragArea : public Component {
public:
    explicit DragArea(float sensitivity = 0.1f) : sensitivity(sensitivity) {}
    ~DragArea() override;
    float sensitivity;
    std::string axisX = "Mouse X";
    std::string axisY = "Mouse Y";

    void update() override;
    void onDisable() override;

private:
    void stop();
    bool dragging_ = false;
    glm::vec2 last_{0};
};

// A stick: the pointer's offset from the middle of the control, over half its smaller side,
// gives "Horizontal" (right +) and "Vertical" (up +), at most 1 together. The knob, if any, is
// moved under the finger and back to the middle when let go.
class TouchJoystick : public Component {
public:
    ~TouchJoystick() override;
    std::string axisX = "Horizontal";
    std::string axisY = "Vertical";
    float deadZone = 0.1f;
    Ref<Object> knob;

    glm::vec2 value() const { return value_; }
    void update() override;
    void onDisable() override;

private:
    void set(glm::vec2 v);
    glm::vec2 value_{0};
};

// A steering wheel turned by the finger going round its middle: the turn, up to `maxAngle`
// either way, steers "Horizontal" (clockwise, right +). Let go, it springs back at
// `returnSpeed`. While no finger holds it, it shows the turn the keys or a stick steer, turning
// to it at the same speed. The object's local rotation about z shows the turn.
class SteeringWheelControl : public Component {
public:
    ~SteeringWheelControl() override;
    std::string axis = "Horizontal";
    float maxAngle = 200;     // degrees
    float returnSpeed = 420;  // degrees per second

    float angle() const { return shown_; }  // degrees, clockwise +
    void update() override;
    void onDisable() override;

private:
    void setAngle(float degrees);
    void show();
    bool turning_ = false;
    float grab_ = 0;   // pointer's angle round the middle at the last frame, radians
    float angle_ = 0;  // the finger's turn, which steers
    float other_ = 0;  // the turn of the other sources, only shown
    float shown_ = 0;
};

}  // namespace cs
