#pragma once
// One frame of the game as the window shows it: the 3D scene, the UI above it and the ad
// overlays above that (only the overlay while a full-screen one covers the game). Needs a
// current GL 3.3 core context.
#include <filesystem>
#include <optional>

#include "engine/engine.h"
#include "render/scene_renderer.h"
#include "render/ui_renderer.h"

namespace cs::render {

class FrameRenderer {
public:
    explicit FrameRenderer(const std::filesystem::path& font = defaultFontPath());

    void draw(const Engine& e, int width, int height, std::optional<glm::vec2> hover = std::nullopt);
    // draw() in steps: what the frame will draw, found on the CPU without a GL call (the window
    // does it while the driver still draws and shows the last frame); what it draws into its own
    // textures, which may also come before the last frame is shown; then the frame itself.
    void prepare(const Engine& e, int width, int height, std::optional<glm::vec2> hover = std::nullopt);
    void drawOffscreen();
    void draw();

    const SceneRenderer::Stats& sceneStats() const { return scene_.stats(); }
    int uiQuads() const { return uiQuads_; }

private:
    SceneRenderer scene_;
    UiRenderer ui_;
    int uiQuads_ = 0;
    // What prepare() found for draw().
    int width_ = 0, height_ = 0;
    std::optional<glm::vec2> hover_;
    std::vector<AdOverlay> ads_;
    bool covered_ = false;
    bool offscreenDrawn_ = false;
};

}  // namespace cs::render
