#include "engine/ui_state.h"

#include <algorithm>

namespace cs {

void UiState::setScreen(glm::vec2 s) {
    // Never smaller than the reference canvas: every builder's layout fits in that.
    screen_ = {std::max(s.x, kCanvasWidth), std::max(s.y, kCanvasHeight)};
}

glm::vec2 UiState::screenFor(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    return {w / scale, h / scale};
}

}  // namespace cs
