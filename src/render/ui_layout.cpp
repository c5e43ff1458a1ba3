#include "render/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace cs::render {

CanvasTransform CanvasTransform::fit(int width, int height) {
    CanvasTransform t;
    t.scale = std::max(1e-3f, std::min(width / kCanvasWidth, height / kCanvasHeight));
    t.ox = (static_cast<float>(width) - kCanvasWidth * t.scale) * 0.5f;
    t.oy = (static_cast<float>(height) - kCanvasHeight * t.scale) * 0.5f;
    return t;
}

namespace {

struct Parent {
    CanvasRect rect{0, 0, kCanvasWidth, kCanvasHeight};
    int layer = 0;
    bool held = false;
    float rotation = 0;
};

void walk(Object& o, const Parent& parent, std::vector<UiNode>& out) {
    if (!o.shown()) return;
    Parent here = parent;
    if (const UiRect* r = o.get<UiRect>()) {
        const CanvasRect& p = parent.rect;
        const float ax = p.x + r->anchor.x * p.w;
        const float ay = p.y + r->anchor.y * p.h;
        here.rect = {ax - r->pivot.x * r->size.x + r->offset.x, ay - r->pivot.y * r->size.y + r->offset.y, r->size.x,
                     r->size.y};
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
    for (const auto& r : w.roots()) walk(*r, Parent{}, out);
    std::stable_sort(out.begin(), out.end(), [](const UiNode& a, const UiNode& b) { return a.layer < b.layer; });
    return out;
}

const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->rect.contains(point) && takesPointer(*it)) return &*it;
    return nullptr;
}

}  // namespace cs::render
