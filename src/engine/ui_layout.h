#pragma once
// Where every shown UI object sits this frame, in drawing order. The root rectangle is the whole
// window in canvas units (UiState::screen): at least the 1280x720 reference canvas, wider or
// taller as the window is, so what anchors to an edge sits at the window's edge. The renderer,
// the pointer input and the keyboard focus share it, so what is hit is what is drawn.
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"

namespace cs {

struct UiNode {
    Object* object = nullptr;
    CanvasRect rect;
    int layer = 0;       // the highest layer of it and its parents
    bool held = false;   // it or a parent is a pressed button
    float rotation = 0;  // degrees clockwise on screen, from the objects' roll
};

// Shown objects with a UiRect, in hierarchy order, a higher layer after a lower one.
std::vector<UiNode> layoutUi(const World& w);

// The topmost node under a canvas point that takes pointer input (a button, a slider, a
// visible panel or image); labels let the pointer through.
const UiNode* hitTest(const std::vector<UiNode>& nodes, glm::vec2 point);

// The component on the object or its nearest ancestor that has one.
template <class T>
T* selfOrParent(const Object* o) {
    for (; o; o = o->parent())
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

}  // namespace cs
