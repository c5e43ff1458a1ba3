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

// Takes pointer input: a button, a slider, a visible panel or image (hitTest's test).
inline bool takesPointer(const UiNode& n) {
    if (n.button || n.slider) return true;
    if (const Panel* p = n.panel; p && p->enabled() && p->color.a > 0) return true;
    if (const Image* i = n.image; i && i->enabled() && i->color.a > 0) return true;
    return false;
}

// The layout kept from frame to frame. Which objects take part, in which order, and their
// widgets are found again only when the world's UI changed (shown states, parents, rects and
// widgets added or removed: World::uiGeneration); the rectangles, layers, held states and turns
// are read afresh on every call, so editing a rect's fields needs no notice. A node is placed
// again only where what it is placed from differs from the last call (its rect's fields, its
// turn, its button's press, its parent's placement or the screen).
class UiLayout {
public:
    const std::vector<UiNode>& refresh(const World& w, const CanvasRect& screen);
    // Changes whenever the objects taking part are found again.
    uint64_t generation() const { return generation_; }
    // Changes whenever which nodes there are, their order or their rectangles differ from the
    // call before (their turns and held states aside).
    uint64_t placement() const { return placement_; }

private:
    // What a node's placement is worked out from, besides its parent's: its rect's fields (the
    // four vectors' bits, the stretch and the layer), its pose version (for its turn) and its
    // button's press.
    struct Inputs {
        uint64_t vectors[4] = {};
        glm::bvec2 stretch{false};
        int layer = 0;
        uint64_t pose = 0;
        bool pressed = false;
        // Whether they are what r, o and b hold now; if not, takes what they hold.
        bool keep(const UiRect& r, const Object& o, const Button* b);
    };
    struct Entry {
        UiNode node;
        const UiRect* rect = nullptr;
        long parent = -1;  // entry of the nearest ancestor with a rect
        Inputs from;
        bool placed = false;   // `from` holds what `node` was last placed from
        bool changed = false;  // placed anew in this call
    };
    void collect(Object& o, long parent);

    uint64_t generation_ = 0;
    uint64_t placement_ = 0;
    bool sorted_ = false;
    CanvasRect screen_{};
    std::vector<Entry> tree_;          // hierarchy order
    std::vector<std::size_t> order_;   // drawing order, into tree_
    std::vector<UiNode> nodes_;
};

}  // namespace cs
