#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"

namespace cs {

namespace {

struct Parent {
    CanvasRect rect;
    int layer = 0;
    bool held = false;
    float rotation = 0;
};

void walk(Object& o, const Parent& parent, std::vector<UiNode>& out) {
    if (!o.shown() || o.uiRectsInTree() == 0) return;
    Parent here = parent;
    if (const UiRect* r = o.get<UiRect>()) {
        here.rect = r->placeIn(parent.rect);
        here.layer = std::max(parent.layer, r->layer);
        const Button* b = o.get<Button>();
        here.held = parent.held || (b && b->pressed());
        const glm::quat q = o.localRotation();
        if (q.w < 0.99999f) {
            // A turn about z: with the canvas's y pointing down, a positive angle is clockwise.
            const float roll = glm::degrees(std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)));
            here.rotation = parent.rotation + roll;
        }
        out.push_back({&o, here.rect, here.layer, here.held, here.rotation});
    }
    for (const auto& c : o.children()) walk(*c, here, out);
}

bool takesPointer(const UiNode& n) {
    const Object& o = *n.object;
    if (o.get<Button>() || o.get<Slider>()) return true;
    if (const Panel* p = o.get<Panel>(); p && p->enabled() && p->color.a > 0) return true;
    if (const Image* i = o.get<Image>(); i && i->enabled() && i->color.a > 0) return true;
    return false;
}

}  // namespace

std::vector<UiNode> layoutUi(const World& w) {
    std::vector<UiNode> out;
    Parent root;
    root.rect = w.engine().ui().screenRect();
    for (const auto& r : w.roots()) walk(*r, root, out);
    std::stable_sort(out.begin(), out.end(), [](const UiNode& a, const UiNode& b) { return a.layer < b.layer; });
    return out;
}

const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->rect.contains(point) && takesPointer(*it)) return &*it;
    return nullptr;
}

}  // namespace cs
