/*
 * Scales by the tighter axis, never below 0.001 so toCanvas() cannot divide by zero.
 */
#include "render/ui_layout.h"

#include <algorithm>

#include "engine/ui.h"

namespace cs::render {

CanvasTransform CanvasTransform::fit(int width, int height) {
    CanvasTransform t;
    t.scale = std::max(1e-3f, std::min(width / kCanvasWidth, height / kCanvasHeight));
    return t;
}

}  // namespace cs::render
