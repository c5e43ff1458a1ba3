#pragma once
// Where every shown UI object sits this frame, in drawing order. The root rectangle is the whole
// window in canvas units (UiState::screen): at least the 1280x720 reference canvas, wider or
// taller as the window is, so what anchors to an edge sits at the window's edge. The renderer,
// the pointer input and the keyboard focus share it, so what is hit is what is drawn.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"

namespace cs {

class FocusScope;

struct UiNode {
    Object* object = nullptr;
    CanvasRect rect;
    int layer = 0;       // the highest layer of it and its parents
    bool held = false;   // it or a parent is a pressed button
    float rotation = 0;  // degrees clockwise on screen, from the objects' roll
    // The widgets on the object (the first of each kind), or null.
    Button* button = nullptr;
    Slider* slider = nullptr;
    Panel* panel = nullptr;
    Image* image = nullptr;
    FocusScope* scope = nullptr;
};

// Shown objects with a UiRect, in hierarchy order, a higher layer after a lower one.
std::vector<UiNode> layoutUi(const World& w);

// The topmost node under a canvas point that takes pointer input (a button, a slider, a
// visible panel or image); labels let the pointer through.
const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point);

// The keys' marks round a control as the renderer draws them, in canvas units (or in pixels at
// the canvas scale `scale`): the gold ring round the button Enter presses reaches this far out of
// it, and the badge naming a control's key sits over its top-right corner. A layout leaves room
// for both between its controls.
constexpr float kFocusRingReach = 6;
CanvasRect keyBadgeRect(const CanvasRect& control, std::string_view key, float scale = 1);

// The component on the object or its nearest ancestor that has one.
template <class T>
T* selfOrParent(const Object* o) {
    for (; o; o = o->parent())
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

// The layout kept from frame to frame. Which objects take part, in which order, and their
// widgets are found again only when the world's UI changed (shown states, parents, rects and
// widgets added or removed: World::uiGeneration); the rectangles, layers, held states and turns
// are read afresh on every call, so editing a rect's fields needs no notice.
class UiLayout {
public:
    const std::vector<UiNode>& refresh(const World& w, const CanvasRect& screen);

private:
    struct Entry {
        UiNode node;
        const UiRect* rect = nullptr;
        long parent = -1;  // entry of the nearest ancestor with a rect
    };
    void collect(Object& o, long parent);

    uint64_t generation_ = 0;
    bool sorted_ = false;
    std::vector<Entry> tree_;          // hierarchy order
    std::vector<std::size_t> order_;   // drawing order, into tree_
    std::vector<UiNode> nodes_;
};

}  // namespace cs
