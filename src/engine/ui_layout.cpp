#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"

namespace cs {

namespace {

bool takesPointer(const UiNode& n) {
    if (n.button || n.slider) return true;
    if (const Panel* p = n.panel; p && p->enabled() && p->color.a > 0) return true;
    if (const Image* i = n.image; i && i->enabled() && i->color.a > 0) return true;
    return false;
}

}  // namespace

void UiLayout::collect(Object& o, long parent) {
    if (!o.shown() || o.uiRectsInTree() == 0) return;
    if (const UiRect* r = o.get<UiRect>()) {
        Entry e;
        e.node.object = &o;
        e.node.button = o.get<Button>();
        e.node.slider = o.get<Slider>();
        e.node.panel = o.get<Panel>();
        e.node.image = o.get<Image>();
        e.node.scope = o.get<FocusScope>();
        e.rect = r;
        e.parent = parent;
        parent = static_cast<long>(tree_.size());
        tree_.push_back(e);
    }
    for (const auto& c : o.children()) collect(*c, parent);
}

const std::vector<UiNode>& UiLayout::refresh(const World& w, const CanvasRect& screen) {
    if (generation_ != w.uiGeneration()) {
        tree_.clear();
        for (const auto& r : w.roots()) collect(*r, -1);
        generation_ = w.uiGeneration();
        sorted_ = false;
    }
    // Placed in hierarchy order: each parent before its children.
    for (Entry& e : tree_) {
        UiNode root;
        root.rect = screen;
        const UiNode& p = e.parent < 0 ? root : tree_[static_cast<std::size_t>(e.parent)].node;
        UiNode& n = e.node;
        n.rect = e.rect->placeIn(p.rect);
        const int layer = std::max(p.layer, e.rect->layer);
        if (layer != n.layer) sorted_ = false;
        n.layer = layer;
        n.held = p.held || (n.button && n.button->pressed());
        n.rotation = p.rotation;
        const glm::quat q = n.object->localRotation();
        if (q.w < 0.99999f) {
            // A turn about z: with the canvas's y pointing down, a positive angle is clockwise.
            const float roll = glm::degrees(std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)));
            n.rotation = p.rotation + roll;
        }
    }
    if (!sorted_) {
        order_.resize(tree_.size());
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return tree_[a].node.layer < tree_[b].node.layer; });
        sorted_ = true;
    }
    nodes_.resize(tree_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) nodes_[i] = tree_[order_[i]].node;
    return nodes_;
}

std::vector<UiNode> layoutUi(const World& w) { return w.engine().ui().layout(w); }

CanvasRect keyBadgeRect(const CanvasRect& control, std::string_view key, float scale) {
    const float w = (12 + 9 * static_cast<float>(std::min<std::size_t>(key.size(), 8))) * scale;
    return {control.x + control.w - w * 0.75f, control.y - 9 * scale, w, 22 * scale};
}

const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->rect.contains(point) && takesPointer(*it)) return &*it;
    return nullptr;
}

}  // namespace cs
