#pragma once
// UI widgets. They hold state only; the renderer draws them and the input layer (or the
// headless runner) presses them.
//
// Layout: every UI object carries a UiRect placing it inside its parent's rectangle (or the
// window at the root, UiState::screenRect) by anchor, pivot, size and offset, in canvas units:
// the 1280x720 reference canvas scaled to fit the window, so one unit is the same size on
// screen at any window shape and the window shows at least 1280x720 of them.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"

namespace cs {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color rgb(unsigned hex, float a = 1) {
        return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, a};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kCanvasWidth = 1280;
inline constexpr float kCanvasHeight = 720;

struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;  // y grows downward
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class UiRect : public Component {
public:
    UiRect() { placesOnCanvas_ = true; }
    glm::vec2 anchor{0.5f};  // point of the parent rect, 0..1, y down
    glm::vec2 pivot{0.5f};   // point of this rect placed at the anchor
    glm::vec2 size{100, 40};
    glm::vec2 offset{0};
    // An axis that stretches spans the parent's rectangle on it (anchor, pivot, size and offset
    // of that axis are ignored): backgrounds, dimming and covers fill the window this way.
    glm::bvec2 stretch{false};
    // Sort order among siblings is creation order; a higher layer draws above everything.
    int layer = 0;

    CanvasRect placeIn(const CanvasRect& parent) const;
    CanvasRect canvasRect() const;
};

class Label : public Component {
public:
    enum class Align { Left, Center, Right };
    explicit Label(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    Color color{1, 1, 1, 1};
    float fontSize = 28;
    Align align = Align::Center;
    void describe(nlohmann::json& out) const override;

private:
    std::string text_;
};

class Image : public Component {
public:
    enum class Fill { None, Horizontal, Vertical, Radial };
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    Fill fill = Fill::None;
    std::string sprite;  // a named picture the renderer knows, or empty for a plain quad
    void describe(nlohmann::json& out) const override;
};

class Panel : public Component {
public:
    Color color{0, 0, 0, 0.6f};
    float cornerRadius = 8;
};

class Button : public Component {
public:
    bool interactable = true;
    // Held-down state, for on-screen controls read while pressed.
    bool pressed() const { return pressed_; }
    void addListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
    void removeAllListeners() { onClick_.clear(); }
    // A press-and-release by a player; ignored while hidden, disabled or not interactable.
    bool click();
    bool accepts() const { return interactable && activeAndEnabled(); }
    void setPressed(bool down);
    std::function<void(bool)> onPressChanged;  // touch controls listen to this
    void onDisable() override { setPressed(false); }
    void describe(nlohmann::json& out) const override;

private:
    std::vector<std::function<void()>> onClick_;
    bool pressed_ = false;
};

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    float value() const { return value_; }
    // Clamps, and fires the value-changed handlers when the value changes.
    void setValue(float v);
    // Sets the value without firing handlers.
    void setValueSilently(float v);
    void addListener(std::function<void(float)> fn) { onChanged_.push_back(std::move(fn)); }
    void describe(nlohmann::json& out) const override;

private:
    float clampValue(float v) const;
    float value_ = 0;
    std::vector<std::function<void(float)>> onChanged_;
};

// Moves the slider on its object from its minimum to its maximum over `seconds` of game time,
// from the start each time the object is shown: a loading bar.
class SliderSweep : public Component {
public:
    float seconds = 10;
    void onEnable() override { elapsed_ = 0; }
    void update() override;

private:
    float elapsed_ = 0;
};

// Text of the label on an object; empty refs and objects without a label are skipped.
void setText(const Ref<Object>& o, std::string text);

}  // namespace cs
