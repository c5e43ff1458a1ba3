#include "render/frame_renderer.h"

#include <algorithm>

namespace cs::render {

FrameRenderer::FrameRenderer(const std::filesystem::path& font) : ui_(font) {}

void FrameRenderer::draw(const Engine& e, int width, int height, std::optional<glm::vec2> hover) {
    prepare(e, width, height, hover);
    draw();
}

void FrameRenderer::prepare(const Engine& e, int width, int height, std::optional<glm::vec2> hover) {
    width_ = width;
    height_ = height;
    hover_ = hover;
    ads_.clear();
    if (const AdNetwork* net = e.service<AdNetwork>()) ads_ = net->overlays();
    covered_ = std::any_of(ads_.begin(), ads_.end(), [](const AdOverlay& o) {
        return o.kind == AdOverlay::Kind::Interstitial || o.kind == AdOverlay::Kind::Rewarded ||
               o.kind == AdOverlay::Kind::AppOpen || o.kind == AdOverlay::Kind::MediationDebugger;
    });
    offscreenDrawn_ = false;
    // A full-screen overlay hides the game: don't pay for drawing it.
    if (covered_) return;
    // The UI first, so the scene is not shaded where opaque UI will cover it.
    ui_.layout(layoutUi(e.world()), ads_, width, height, hover, &e.ui(), e.state().problem());
    scene_.prepare(e, width, height);
}

void FrameRenderer::drawOffscreen() {
    if (offscreenDrawn_) return;
    offscreenDrawn_ = true;
    // The UI's kept drawing: the last frame's composite, handed to the driver before this,
    // still reads it as it was.
    if (!covered_) ui_.redraw();
}

void FrameRenderer::draw() {
    drawOffscreen();
    if (covered_) {
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui_.draw({}, ads_, width_, height_, hover_);
    } else {
        scene_.draw(ui_.batch().opaqueBoxes());
        ui_.composite();
    }
    uiQuads_ = ui_.batch().quadCount();
}

}  // namespace cs::render
