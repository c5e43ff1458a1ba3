/*
 * Places widgets inside their parents, changes button and slider state, and writes widget state
 * out as JSON. Rectangles resolve upward through the nearest ancestor that has a UiRect, ending at
 * the screen. Button::setPressed and Slider::setValue store the new state before calling out, so a
 * handler that reads the widget sees the new value.
 */
#include "engine/ui.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cs {

// With anchor and pivot 0.5, size 100 and no offset, a 1280-wide parent at 0 gives x = 640 - 50 =
// 590.
CanvasRect UiRect::placeIn(const CanvasRect& p) const {
    const float ax = p.x + anchor.x * p.w;
    const float ay = p.y + anchor.y * p.h;
    CanvasRect r{ax - pivot.x * size.x + offset.x, ay - pivot.y * size.y + offset.y, size.x, size.y};
    if (stretch.x) r.x = p.x, r.w = p.w;
    if (stretch.y) r.y = p.y, r.h = p.h;
    return r;
}

CanvasRect UiRect::canvasRect() const {
    CanvasRect parentRect = engine().ui().screenRect();
    for (Object* p = object().parent(); p; p = p->parent())
        if (UiRect* r = p->get<UiRect>()) {
            parentRect = r->canvasRect();
            // The recursive call has already accounted for the ancestors above this one.
            break;
        }
    return placeIn(parentRect);
}

void Label::describe(nlohmann::json& out) const { out["text"] = text_; }

void Image::describe(nlohmann::json& out) const {
    out["fill"] = fillAmount;
    out["enabled"] = enabled();
}

bool Button::click() {
    if (!accepts()) return false;
    // Copy: a handler may rebind the button's listeners.
    auto handlers = onClick_;
    for (auto& h : handlers) h();
    return true;
}

void Button::setPressed(bool down) {
    // A refused press becomes a release, so a release still gets through on a disabled button.
    if (down && !accepts()) down = false;
    if (down == pressed_) return;
    pressed_ = down;
    if (onPressChanged) onPressChanged(down);
}

void Button::describe(nlohmann::json& out) const { out["interactable"] = interactable; }

float Slider::clampValue(float v) const {
    // std::clamp needs its bounds in order, and minValue may exceed maxValue.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    if (v == value_) return;
    value_ = v;
    auto handlers = onChanged_;
    for (auto& h : handlers) h(v);
}

void Slider::setValueSilently(float v) { value_ = clampValue(v); }

void Slider::describe(nlohmann::json& out) const {
    out["value"] = value_;
    out["interactable"] = interactable;
}

void SliderSweep::update() {
    Slider* s = object().get<Slider>();
    if (!s) return;
    elapsed_ += engine().clock().deltaTime();
    // Zero or negative seconds jumps straight to the maximum.
    const float f = seconds > 0 ? std::min(elapsed_ / seconds, 1.f) : 1.f;
    s->setValue(s->minValue + (s->maxValue - s->minValue) * f);
}

void setText(const Ref<Object>& o, std::string text) {
    if (Object* p = o.get())
        if (Label* l = p->get<Label>()) l->setText(std::move(text));
}

}  // namespace cs
