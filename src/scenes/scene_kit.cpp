#include "scenes/scene_kit.h"

namespace cs::kit {

std::string indexed(const std::string& field, int i) { return field + "[" + std::to_string(i) + "]"; }

Object& group(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, float yaw) {
    Object& o = e.world().create(name, parent);
    o.setLocalPosition(pos);
    o.setLocalEuler({0, yaw, 0});
    return o;
}

Object& marker(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, float yaw) {
    return group(e, name, parent, pos, yaw);
}

Object& mesh(Engine& e, const std::string& name, Object* parent, Shape shape, glm::vec3 pos, glm::vec3 size,
             MaterialPtr material) {
    Object& o = group(e, name, parent, pos);
    o.add<MeshRenderer>(shape, size, std::move(material));
    return o;
}

Object& box(Engine& e, const std::string& name, Object* parent, glm::vec3 pos, glm::vec3 size, MaterialPtr material) {
    return mesh(e, name, parent, Shape::Box, pos, size, std::move(material));
}

Object& uiNode(Engine& e, const std::string& name, Object* parent, const Place& place) {
    Object& o = e.world().create(name, parent);
    auto& r = o.add<UiRect>();
    r.anchor = place.anchor;
    r.size = place.size;
    r.offset = place.offset;
    r.pivot = place.pivot;
    r.stretch = place.stretch;
    return o;
}

Object& panel(Engine& e, const std::string& name, Object* parent, const Place& place, Color color) {
    Object& o = uiNode(e, name, parent, place);
    o.add<Panel>().color = color;
    return o;
}

Object& label(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& text,
              float fontSize, Color color) {
    Object& o = uiNode(e, name, parent, place);
    auto& l = o.add<Label>(text);
    l.fontSize = fontSize;
    l.color = color;
    return o;
}

Object& button(Engine& e, const std::string& name, Object* parent, const Place& place, const std::string& caption,
               std::function<void()> onClick, Color color) {
    Object& o = uiNode(e, name, parent, place);
    o.add<Image>().color = color;
    auto& b = o.add<Button>();
    if (onClick) b.addListener(std::move(onClick));
    if (!caption.empty()) label(e, name + "_text", &o, {{0.5f, 0.5f}, place.size}, caption, 26);
    return o;
}

Object& image(Engine& e, const std::string& name, Object* parent, const Place& place, Color color,
              const std::string& sprite) {
    Object& o = uiNode(e, name, parent, place);
    auto& img = o.add<Image>();
    img.color = color;
    img.sprite = sprite;
    return o;
}

Object& slider(Engine& e, const std::string& name, Object* parent, const Place& place, float minValue,
               float maxValue, std::function<void(float)> onChanged) {
    Object& o = uiNode(e, name, parent, place);
    auto& s = o.add<Slider>();
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.setValueSilently(minValue);
    if (onChanged) s.addListener(std::move(onChanged));
    return o;
}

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
Object* descendant(const Object& o, std::string_view name) {
    for (const auto& c : o.children()) {
        if (c->name() == name) return c.get();
        if (Object* d = descendant(*c, name)) return d;
    }
    return nullptr;
}
}  // namespace

FocusScope& keys(Object& panel, std::initializer_list<const char*> main, const char* back, bool arrows) {
    std::vector<Object*> mains;
    for (const char* m : main)
        if (Object* o = descendant(panel, m)) mains.push_back(o);
    return keys(panel, std::move(mains), back ? descendant(panel, back) : nullptr, arrows);
}

Object& canvas(Engine& e, const std::string& name) {
    return uiNode(e, name, nullptr, kFill);
}

}  // namespace cs::kit
