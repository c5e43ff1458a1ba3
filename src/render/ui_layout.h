#pragma once
// How the canvas maps onto the window's pixels: the 1280x720 reference canvas scaled uniformly
// to fit, from the window's top-left corner; the window's longer axis shows more canvas
// (UiState::screenFor), so the interface anchors to the window's edges at any shape.
#include <glm/glm.hpp>

#include "engine/ui_layout.h"

namespace cs::render {

struct CanvasTransform {
    float scale = 1, ox = 0, oy = 0;
    static CanvasTransform fit(int width, int height);
    glm::vec2 toPixels(glm::vec2 canvas) const { return canvas * scale + glm::vec2(ox, oy); }
    glm::vec2 toCanvas(glm::vec2 pixels) const { return (pixels - glm::vec2(ox, oy)) / scale; }
};

}  // namespace cs::render
