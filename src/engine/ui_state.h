#pragma once
// The engine's state of the interface as a whole: how large the window is in canvas units.
#include <glm/glm.hpp>

#include "engine/ui.h"

namespace cs {

class UiState {
public:
    // The window in canvas units; a frontend sets it whenever the window's shape changes.
    // Headless it stays the 1280x720 reference canvas.
    glm::vec2 screen() const { return screen_; }
    CanvasRect screenRect() const { return {0, 0, screen_.x, screen_.y}; }
    void setScreen(glm::vec2 canvasUnits);
    // The canvas size of a window of width x height pixels: the reference canvas scaled to
    // fit, grown on the axis where the window is longer.
    static glm::vec2 screenFor(int width, int height);

private:
    glm::vec2 screen_{kCanvasWidth, kCanvasHeight};
};

}  // namespace cs
