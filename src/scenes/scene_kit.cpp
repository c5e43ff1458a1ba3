/*
 * These builders make one object each in the engine's world, give it its components and return a
 * reference, so a caller can go on adding to it. They stack: group places a 3D object and mesh
 * adds a renderer to it, while uiNode copies a Place into a UiRect and the widgets add their own
 * component on top. The keys functions run last on a panel, because they point at buttons that
 * must already exist. Click handlers are stored in the buttons, so what they refer to has to live
 * as long as the buttons do.
 */
#include "scenes/scene_kit.h"

#include <algorithm>
#include <charconv>

namespace cs::kit {

// Twelve characters hold the longest 32-bit value, "-2147483648" with 11. to_chars writes no
// terminator, so the length comes from the end pointer. The extra 2 in the reserve are the
// brackets.
std::string indexed(const std::string& field, int i) {
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    std::string out;
    out.reserve(field.size() + static_cast<std::size_t>(end - digits) + 2);
    out += field;
    out += '[';
    out.append(digits, static_cast<std::size_t>(end - digits));
    out += ']';
    return out;
}

// The position and yaw are relative to the parent. A null parent puts the object at the root,
// where they are world values. Yaw is in degrees.
Object& group(Engine& e, std::string name, Object* parent, glm::vec3 pos, float yaw) {
    Object& o = e.world().create(std::move(name), parent);
    o.setLocalPosition(pos);
    o.setLocalEuler({0, yaw, 0});
    return o;
}

Object& marker(Engine& e, std::string name, Object* parent, glm::vec3 pos, float yaw) {
    return group(e, std::move(name), parent, pos, yaw);
}

Object& mesh(Engine& e, std::string name, Object* parent, Shape shape, glm::vec3 pos, glm::vec3 size,
             MaterialPtr material) {
    Object& o = group(e, std::move(name), parent, pos);
    o.add<MeshRenderer>(shape, size, std::move(material));
    return o;
}

Object& box(Engine& e, std::string name, Object* parent, glm::vec3 pos, glm::vec3 size, MaterialPtr material) {
    return mesh(e, std::move(name), parent, Shape::Box, pos, size, std::move(material));
}

// Layout comes wholly from the UiRect, so no local position is set here, unlike in group.
Object& uiNode(Engine& e, std::string name, Object* parent, const Place& place) {
    Object& o = e.world().create(std::move(name), parent);
    auto& r = o.add<UiRect>();
    r.anchor = place.anchor;
    r.size = place.size;
    r.offset = place.offset;
    r.pivot = place.pivot;
    r.stretch = place.stretch;
    return o;
}

Object& panel(Engine& e, std::string name, Object* parent, const Place& place, Color color) {
    Object& o = uiNode(e, std::move(name), parent, place);
    o.add<Panel>().color = color;
    return o;
}

Object& label(Engine& e, std::string name, Object* parent, const Place& place, const std::string& text,
              float fontSize, Color color) {
    Object& o = uiNode(e, std::move(name), parent, place);
    auto& l = o.add<Label>(text);
    l.fontSize = fontSize;
    l.color = color;
    return o;
}

Object& button(Engine& e, std::string name, Object* parent, const Place& place, const std::string& caption,
               std::function<void()> onClick, Color color) {
    // The caption's name must be built before `name` is moved into uiNode on the next line;
    // afterwards the string's content is unspecified.
    std::string captionName = caption.empty() ? std::string() : name + "_text";
    Object& o = uiNode(e, std::move(name), parent, place);
    o.add<Image>().color = color;
    auto& b = o.add<Button>();
    // An empty handler adds no listener, so a caller can attach one later, once the component it
    // calls has been added to the button.
    if (onClick) b.addListener(std::move(onClick));
    if (!caption.empty()) label(e, std::move(captionName), &o, {{0.5f, 0.5f}, place.size}, caption, 26);
    return o;
}

Object& image(Engine& e, std::string name, Object* parent, const Place& place, Color color,
              const std::string& sprite) {
    Object& o = uiNode(e, std::move(name), parent, place);
    auto& img = o.add<Image>();
    img.color = color;
    img.sprite = sprite;
    return o;
}

Object& slider(Engine& e, std::string name, Object* parent, const Place& place, float minValue,
               float maxValue, std::function<void(float)> onChanged) {
    Object& o = uiNode(e, std::move(name), parent, place);
    auto& s = o.add<Slider>();
    s.minValue = minValue;
    s.maxValue = maxValue;
    // The starting value is set silently and before the listener is attached, so building the
    // slider does not report a change.
    s.setValueSilently(minValue);
    if (onChanged) s.addListener(std::move(onChanged));
    return o;
}

namespace {
// Each time the slider comes up, only its step toward the far end is usable.
class StepsOneWay : public Component {
public:
    Ref<Button> down, up;
    void onEnable() override {
        const Slider* s = object().get<Slider>();
        if (!s) return;
        // On a slider from 0 to 1, a value of 0.2 is at or below the middle 0.5, so only the up
        // step is usable; at 0.9 only the down step is. The exact middle counts as upward.
        const bool upward = s->value() <= (s->minValue + s->maxValue) / 2;
        down.with([upward](Button& b) { b.interactable = !upward; });
        up.with([upward](Button& b) { b.interactable = upward; });
    }
};
}  // namespace

void sliderSteps(Engine& e, Object& slider, const std::string& name, Object* parent, const SliderStep& down,
                 const SliderStep& up, float by, Color color, bool oneWay) {
    // The object must already carry a Slider, as the pointer is dereferenced unchecked. Both step
    // buttons keep a reference to it, so the slider must outlive them.
    Slider& s = *slider.get<Slider>();
    Object& d = button(e, name + "_down_btn", parent, down.place, down.caption, [&s, by] { s.setValue(s.value() - by); },
                       color);
    Object& u = button(e, name + "_up_btn", parent, up.place, up.caption, [&s, by] { s.setValue(s.value() + by); },
                       color);
    if (!oneWay) return;
    auto& way = slider.add<StepsOneWay>();
    way.down = d.get<Button>();
    way.up = u.get<Button>();
}

Object& coinIcon(Engine& e, const std::string& name, Object* parent, const Place& place) {
    Object& o = image(e, name, parent, place, Color::rgb(0xffd54f), "circle");
    // The inner disc and the sign scale with the coin: at a size of 40 the inner disc is 28 across
    // and the "$" has font size 22.
    image(e, name + "_inner", &o, {{0.5f, 0.5f}, place.size * 0.7f}, Color::rgb(0xffb300), "circle");
    label(e, name + "_sign", &o, {{0.5f, 0.5f}, place.size}, "$", place.size.y * 0.55f, Color::rgb(0x6d4c00));
    return o;
}

// The middle key at 180 degrees makes the turn go on in one direction, and 360 matches 0, so the
// loop has no visible seam. With period 1, height 0.5 and rise 0.12 the object is at 0.5, then
// 0.62 at half a second, then 0.5 again.
AnimationClip spinClip(float period, float height, float rise) {
    return {"spin",
            period,
            true,
            {{0, {0, height, 0}, {90, 0, 0}},
             {period / 2, {0, height + rise, 0}, {90, 180, 0}},
             {period, {0, height, 0}, {90, 360, 0}}}};
}

FocusScope& keys(Object& panel, std::vector<Object*> main, Object* back, bool arrows) {
    auto& scope = panel.add<FocusScope>();
    for (Object* m : main) scope.main.emplace_back(m);
    scope.back = back;
    scope.arrows = arrows;
    return scope;
}

namespace {
// Depth first, and `o` itself is not tested. With duplicate names the first one met in child order
// wins; no match gives null.
Object* descendant(const Object& o, std::string_view name) {
    for (const auto& c : o.children()) {
        if (c->name() == name) return c.get();
        if (Object* d = descendant(*c, name)) return d;
    }
    return nullptr;
}
}  // namespace

// A name in `main` that is not found is skipped without a word, and an unknown `back` becomes
// null, so renaming a button can quietly drop its key. Call this after the panel's buttons are
// built.
FocusScope& keys(Object& panel, std::initializer_list<const char*> main, const char* back, bool arrows) {
    std::vector<Object*> mains;
    for (const char* m : main)
        if (Object* o = descendant(panel, m)) mains.push_back(o);
    return keys(panel, std::move(mains), back ? descendant(panel, back) : nullptr, arrows);
}

Object& canvas(Engine& e, std::string name) {
    return uiNode(e, std::move(name), nullptr, kFill);
}

}  // namespace cs::kit
