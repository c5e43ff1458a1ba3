/*
 * Turns button presses and pointer positions into axis values. Each control reports its current
 * share through share(), and the engine's one TouchAxes adds up the shares of an axis and writes
 * the sum as its "touch" source. HoldButton acts from its button's press handler, while the other
 * controls poll the button and pointer in update(). Shares are keyed by the control's address, so
 * each control hands back its share when disabled and again in its destructor.
 */
#include "engine/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace cs {

namespace {

constexpr float kPi = 3.14159265f;

// Every control's share of the touch axes; an engine's touch source is their sum, held to -1..1
// unless a share is a look drag, which has no bounds.
struct TouchAxes {
    struct Share {
        // Compared as an identity, never followed.
        const Component* control;
        float value;
        bool bounded;
    };
    std::unordered_map<std::string, std::vector<Share>> shares;

    // A zero value removes the control's share; any other value adds or replaces it. The bounded
    // flag is stored when the share is added and stays until it is removed. Two shares of 1 sum to
    // 2 and are written as 1, but a single unbounded share lifts the clamp for the whole axis.
    // When the last share goes, the sum of 0 is still written, which resets the source.
    void set(Input& in, const std::string& axis, const Component* who, float value, bool bounded) {
        auto& list = shares[axis];
        auto it = std::find_if(list.begin(), list.end(), [who](const Share& s) { return s.control == who; });
        if (value == 0) {
            if (it == list.end()) return;
            list.erase(it);
        } else if (it != list.end()) {
            it->value = value;
        } else {
            list.push_back({who, value, bounded});
        }
        float sum = 0;
        bool allBounded = true;
        for (const Share& s : list) {
            sum += s.value;
            allBounded = allBounded && s.bounded;
        }
        in.setAxisSource(axis, "touch", allBounded ? std::clamp(sum, -1.f, 1.f) : sum);
    }
};

void share(const Component& c, const std::string& axis, float value, bool bounded = true) {
    Engine& e = c.engine();
    e.ensureService<TouchAxes>().set(e.input(), axis, &c, value, bounded);
}

bool heldDown(const Component& c) {
    const Button* b = c.object().get<Button>();
    return b && b->pressed() && c.activeAndEnabled();
}

glm::vec2 middleOf(const Component& c, float* halfSide = nullptr) {
    const UiRect* r = c.object().get<UiRect>();
    const CanvasRect rect = r ? r->canvasRect() : CanvasRect{};
    // At least 1, so the joystick can divide by it even with an empty rectangle.
    if (halfSide) *halfSide = std::max(std::min(rect.w, rect.h) / 2, 1.f);
    return {rect.x + rect.w / 2, rect.y + rect.h / 2};
}

}  // namespace

// ---- HoldButton -----------------------------------------------------------------------------

HoldButton::~HoldButton() { hold(false); }

// The control's hook on its button, chained before any press handler the scene set.
struct PressHook {
    Ref<HoldButton> control;
    std::function<void(bool)> previous;
    void operator()(bool down) const {
        // Calling an empty std::function throws, and a button may have had no handler before.
        if (previous) previous(down);
        control.with([down](HoldButton& h) { h.pressChanged(down); });
    }
};

void HoldButton::onEnable() {
    Button* b = object().get<Button>();
    if (!b) return;
    const auto* hook = b->onPressChanged.target<PressHook>();
    // Showing the control again finds its own hook outermost and keeps it, rather than wrapping it
    // in itself and reporting each press twice.
    if (!hook || hook->control.get() != this) b->onPressChanged = PressHook{this, b->onPressChanged};
    // Takes over a press that began before the control was shown.
    hold(b->pressed());
}

void HoldButton::pressChanged(bool down) { hold(down && activeAndEnabled()); }

void HoldButton::onDisable() { hold(false); }

void HoldButton::hold(bool down) {
    // Lets through changes only, so each press of the virtual button is matched by one release,
    // however many of the release paths run.
    if (down == held_) return;
    held_ = down;
    if (!axis.empty()) share(*this, axis, down ? value : 0.f);
    if (virtualButton.empty()) return;
    if (down)
        engine().input().press(virtualButton);
    else
        engine().input().release(virtualButton);
}

// ---- DragArea -------------------------------------------------------------------------------

DragArea::~DragArea() { stop(); }

void DragArea::onDisable() { stop(); }

void DragArea::stop() {
    if (!dragging_) return;
    dragging_ = false;
    share(*this, axisX, 0, false);
    share(*this, axisY, 0, false);
}

void DragArea::update() {
    if (!heldDown(*this)) {
        stop();
        return;
    }
    const glm::vec2 p = engine().input().pointer();
    // The first held frame only notes the position; otherwise the distance from the previous
    // drag's end would count as movement.
    if (!dragging_) {
        dragging_ = true;
        last_ = p;
        return;
    }
    const glm::vec2 d = p - last_;
    last_ = p;
    // The canvas counts y downward; dragging up looks up.
    share(*this, axisX, d.x * sensitivity, false);
    // A finger held still gives a zero movement, which takes the share away for that frame.
    share(*this, axisY, -d.y * sensitivity, false);
}

// ---- TouchJoystick --------------------------------------------------------------------------

TouchJoystick::~TouchJoystick() { set(glm::vec2(0)); }

void TouchJoystick::onDisable() { set(glm::vec2(0)); }

void TouchJoystick::set(glm::vec2 v) {
    if (v == value_) return;
    value_ = v;
    share(*this, axisX, v.x);
    share(*this, axisY, v.y);
}

void TouchJoystick::update() {
    float half = 1;
    const glm::vec2 middle = middleOf(*this, &half);
    glm::vec2 offset(0);  // canvas units from the middle, y down
    if (heldDown(*this)) {
        offset = engine().input().pointer() - middle;
        const float len = glm::length(offset);
        // Pulls the offset back onto the circle: with half = 50, (60, 80) has length 100 and
        // becomes (30, 40), so the stick reads 0.6 and 0.8 before y is flipped.
        if (len > half) offset *= half / len;
    }
    glm::vec2 v = offset / half;
    // Only the value is zeroed; the knob below still follows the small offset.
    if (glm::length(v) < deadZone) v = glm::vec2(0);
    set({v.x, -v.y});
    knob.with([&](Object& k) {
        if (UiRect* r = k.get<UiRect>()) r->offset = offset;
    });
}

// ---- SteeringWheelControl -------------------------------------------------------------------

SteeringWheelControl::~SteeringWheelControl() { share(*this, axis, 0); }

void SteeringWheelControl::onDisable() {
    turning_ = false;
    // Cleared before setAngle, which ends in show(): a remaining turn here would otherwise stay
    // visible on the disabled wheel.
    other_ = 0;
    setAngle(0);
}

void SteeringWheelControl::setAngle(float degrees) {
    if (degrees != angle_) {
        angle_ = degrees;
        // A turn of 50 with maxAngle 200 steers 0.25.
        share(*this, axis, maxAngle > 0 ? angle_ / maxAngle : 0.f);
    }
    show();
}

void SteeringWheelControl::show() {
    // The larger turn is shown, and the finger's wins a tie.
    const float s = std::abs(angle_) >= std::abs(other_) ? angle_ : other_;
    if (s == shown_) return;
    shown_ = s;
    object().setLocalEuler({0, 0, shown_});
}

namespace {
// Lands exactly on the target once it is within a step: from 10 to 0 by 7 gives 3, then 0.
float toward(float from, float to, float step) { return std::abs(to - from) <= step ? to : from + std::copysign(step, to - from); }
}  // namespace

void SteeringWheelControl::update() {
    // Springs back and follows in real time, so a paused game's wheel still settles.
    const float step = returnSpeed * engine().clock().unscaledDeltaTime();
    // The touch source is left out, or the finger's own turn would come back as somebody else's.
    other_ = toward(other_, std::clamp(engine().input().axisExcept(axis, "touch"), -1.f, 1.f) * maxAngle, step);
    if (!heldDown(*this)) {
        turning_ = false;
        setAngle(toward(angle_, 0, step));
        return;
    }
    const glm::vec2 d = engine().input().pointer() - middleOf(*this);
    if (glm::length(d) < 1) return show();  // at the very middle the angle means nothing
    const float a = std::atan2(d.y, d.x);    // canvas y down: clockwise grows
    // The first usable frame only notes the angle, so the wheel does not jump to wherever it is
    // grabbed.
    if (!turning_) {
        turning_ = true;
        grab_ = a;
        return show();
    }
    float turn = a - grab_;
    // atan2 jumps between pi and -pi: going from 3.1 to -3.1 reads as -6.2, and adding 2 pi gives
    // the real small turn of about 0.08.
    if (turn > kPi) turn -= 2 * kPi;
    if (turn < -kPi) turn += 2 * kPi;
    // Moves on even when the wheel is at its limit, so turning back takes effect at once.
    grab_ = a;
    setAngle(std::clamp(angle_ + turn * 180 / kPi, -maxAngle, maxAngle));
}

}  // namespace cs
