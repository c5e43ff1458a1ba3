/*
 * Turns the tree of UI objects into a flat list of placed nodes in drawing order, and finds the
 * node under a point. UiLayout::refresh gathers entries again when the world's UI generation
 * changes, places those whose inputs differ, and copies them out through a sorted index. Parents
 * come before children in the tree, so a change mark reaches a whole subtree in one pass. The
 * returned list belongs to the layout and the next refresh may overwrite it.
 */
#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"

namespace cs {

namespace {

// Unlike ==, this treats a NaN as equal to itself, so it does not count as movement every frame,
// and tells 0 from -0.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

inline bool UiLayout::Inputs::keep(const UiRect& r, const Object& o, const Button* b) {
    // Bit for bit: a node placed from the same bits gets the same bits.
    uint64_t now[4];
    // Each vec2 must fill exactly one 64-bit slot for the copies below.
    static_assert(sizeof now == 4 * sizeof(glm::vec2));
    std::memcpy(&now[0], &r.anchor, sizeof(glm::vec2));
    std::memcpy(&now[1], &r.pivot, sizeof(glm::vec2));
    std::memcpy(&now[2], &r.size, sizeof(glm::vec2));
    std::memcpy(&now[3], &r.offset, sizeof(glm::vec2));
    const bool down = b && b->pressed();
    if (o.poseVersion() == pose && now[3] == vectors[3] && now[2] == vectors[2] && now[0] == vectors[0] &&
        now[1] == vectors[1] && r.stretch.x == stretch.x && r.stretch.y == stretch.y && r.layer == layer &&
        down == pressed)
        return true;
    std::memcpy(vectors, now, sizeof now);
    stretch = r.stretch;
    layer = r.layer;
    pose = o.poseVersion();
    pressed = down;
    return false;
}

void UiLayout::collect(Object& o, long parent) {
    // A hidden object takes its whole subtree out, and branches without rects are not walked.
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
        // An index stays good when tree_ grows and moves its entries. Objects without a rect pass
        // their parent's index on unchanged.
        parent = static_cast<long>(tree_.size());
        tree_.push_back(e);
    }
    for (const auto& c : o.children()) collect(*c, parent);
}

const std::vector<UiNode>& UiLayout::refresh(const World& w, const CanvasRect& screen) {
    bool any = false, moved = false;
    // Entries hold raw pointers to objects and widgets, so they are rebuilt before use whenever
    // the generation differs.
    if (generation_ != w.uiGeneration()) {
        tree_.clear();
        for (const auto& r : w.roots()) collect(*r, -1);
        generation_ = w.uiGeneration();
        sorted_ = false;
        any = moved = true;
    }
    const bool screenMoved = !sameBits(screen.x, screen_.x) || !sameBits(screen.y, screen_.y) ||
                             !sameBits(screen.w, screen_.w) || !sameBits(screen.h, screen_.h);
    screen_ = screen;
    // Placed in hierarchy order: each parent before its children.
    for (Entry& e : tree_) {
        UiNode& n = e.node;
        const Entry* parent = e.parent < 0 ? nullptr : &tree_[static_cast<std::size_t>(e.parent)];
        // Called before the other tests so that the stored inputs are updated even when the parent
        // alone forces a new placement.
        const bool kept = e.from.keep(*e.rect, *n.object, n.button);
        // The screen is compared only for roots; descendants learn of a resize through their
        // parent's mark. A new entry's default inputs could match by chance, hence the placed
        // test.
        e.changed = !kept || !e.placed || (parent ? parent->changed : screenMoved);
        if (!e.changed) continue;
        any = true;
        e.placed = true;
        UiNode root;
        root.rect = screen;
        const UiNode& p = parent ? parent->node : root;
        const CanvasRect was = n.rect;
        n.rect = e.rect->placeIn(p.rect);
        moved = moved || !sameBits(was.x, n.rect.x) || !sameBits(was.y, n.rect.y) || !sameBits(was.w, n.rect.w) ||
                !sameBits(was.h, n.rect.h);
        // A child never sinks below its parent: layer 2 under layer 5 becomes 5. The default root
        // node has layer 0, so negative layers end up as 0.
        const int layer = std::max(p.layer, e.rect->layer);
        if (layer != n.layer) sorted_ = false, moved = true;
        n.layer = layer;
        n.held = p.held || e.from.pressed;
        n.rotation = p.rotation;
        const glm::quat q = n.object->localRotation();
        // Skips turns under about half a degree, leaving the parent's rotation as it is.
        if (q.w < 0.99999f) {
            // A turn about z: with the canvas's y pointing down, a positive angle is clockwise.
            const float roll = glm::degrees(std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)));
            n.rotation = p.rotation + roll;
        }
    }
    if (!any) return nodes_;
    // Held states and turns alone do not count as a new placement, though their nodes are still
    // copied out below.
    if (moved) ++placement_;
    if (sorted_ && nodes_.size() == tree_.size()) {
        // The same order: only the nodes placed anew change.
        for (std::size_t i = 0; i < order_.size(); ++i)
            if (tree_[order_[i]].changed) nodes_[i] = tree_[order_[i]].node;
        return nodes_;
    }
    if (!sorted_) {
        order_.resize(tree_.size());
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        // Stability keeps hierarchy order within a layer, so children draw after their parents.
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
    // Size counts bytes, capped at 8. At scale 1, "Esc" gives 12 + 27 = 39 units, a quarter of
    // which sticks out past the control's right edge.
    const float w = (12 + 9 * static_cast<float>(std::min<std::size_t>(key.size(), 8))) * scale;
    return {control.x + control.w - w * 0.75f, control.y - 9 * scale, w, 22 * scale};
}

// Walks from the last drawn node back, so the topmost match wins. The result points into nodes and
// lasts only as long as its elements do.
const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->rect.contains(point) && takesPointer(*it)) return &*it;
    return nullptr;
}

}  // namespace cs
