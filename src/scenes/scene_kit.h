#pragma once
// Small builders for scene content: simple geometry, pose markers and UI widgets, so each
// scene builder reads as a list of what stands where.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_state.h"
#include "engine/visual.h"

namespace cs::kit {

// "vehicle" + 1 -> "vehicle[1]", the name of an array entry.
std::string indexed(const std::string& field, int i);

// Each builder takes the object's name by value: most are made on the spot ("wheel" + n), and
// are moved into the object rather than copied.
Object& group(Engine& e, std::string name, Object* parent = nullptr, glm::vec3 pos = {}, float yaw = 0);
Object& marker(Engine& e, std::string name, Object* parent, glm::vec3 pos, float yaw = 0);
// Something to see and nothing to hit: a mesh without a collider.
Object& mesh(Engine& e, std::string name, Object* parent, Shape shape, glm::vec3 pos, glm::vec3 size,
             MaterialPtr material);
Object& box(Engine& e, std::string name, Object* parent, glm::vec3 pos, glm::vec3 size, MaterialPtr material);

struct Place {
    glm::vec2 anchor{0.5f};
    glm::vec2 size{100, 40};
    glm::vec2 offset{0};
    glm::vec2 pivot{0.5f};
    glm::bvec2 stretch{false};  // spans the parent on that axis (UiRect::stretch)
};
// The banner stands in the window's top-right corner, 320x50: a control anchored to that corner
// starts this far down, so no ad ever lies over it.
inline constexpr float kBelowBanner = 74;
// The whole of the parent: at the root, the whole window at any shape.
inline const Place kFill{{0.5f, 0.5f}, {kCanvasWidth, kCanvasHeight}, {0, 0}, {0.5f, 0.5f}, {true, true}};
Object& uiNode(Engine& e, std::string name, Object* parent, const Place& place);
Object& panel(Engine& e, std::string name, Object* parent, const Place& place, Color color);
Object& label(Engine& e, std::string name, Object* parent, const Place& place, const std::string& text,
              float fontSize = 28, Color color = {1, 1, 1, 1});
Object& button(Engine& e, std::string name, Object* parent, const Place& place, const std::string& caption,
               std::function<void()> onClick, Color color = Color::rgb(0x2f8f4e));
Object& image(Engine& e, std::string name, Object* parent, const Place& place, Color color,
              const std::string& sprite = {});
Object& slider(Engine& e, std::string name, Object* parent, const Place& place, float minValue,
               float maxValue, std::function<void(float)> onChanged);
// Keys and pads reach buttons, not sliders: a step down and a step up beside a slider move it by
// `by`. They are named after `name` ("hookSlider" -> "hookSlider_down_btn", "hookSlider_up_btn").
// With `oneWay` only the step toward the far end from where the slider stands as it comes up is
// usable (the hook's: up from rest, down from the door), so the focus stays on it and Enter keeps
// on that way.
struct SliderStep {
    Place place;
    std::string caption;
};
void sliderSteps(Engine& e, Object& slider, const std::string& name, Object* parent, const SliderStep& down,
                 const SliderStep& up, float by, Color color, bool oneWay);
// The game's coin: a gold disc with a "$", beside every coin count.
Object& coinIcon(Engine& e, const std::string& name, Object* parent, const Place& place);
// A looping spin about the vertical axis, lying flat (turned 90 degrees about x), bobbing
// from `height` up by `rise` and back once per `period`: coins and pickups.
AnimationClip spinClip(float period, float height, float rise);

// Enter, Escape and the arrows on this panel (UiState): the first of `main` on screen takes the
// focus, `back` is what Escape presses; arrows off where they drive.
FocusScope& keys(Object& panel, std::vector<Object*> main, Object* back = nullptr, bool arrows = true);
// The same by the buttons' names, looked up among the panel's descendants.
FocusScope& keys(Object& panel, std::initializer_list<const char*> main, const char* back = nullptr,
                 bool arrows = true);

// A full-screen canvas root for a scene's UI.
Object& canvas(Engine& e, std::string name);

}  // namespace cs::kit
