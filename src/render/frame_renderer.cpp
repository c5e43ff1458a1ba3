#include "render/frame_renderer.h"

#include <algorithm>

namespace cs::render {

FrameRenderer::FrameRenderer(const std::filesystem::path& font) : ui_(font) {}

void FrameRenderer::draw(const Engine& e, int width, int height, std::optional<glm::vec2> hover) {
    std::vector<AdOverlay> ads;
    if (const AdNetwork* net = e.service<AdNetwork>()) ads = net->overlays();
    const bool covered = std::any_of(ads.begin(), ads.end(), [](const AdOverlay& o) {
        return o.kind == AdOverlay::Kind::Interstitial || o.kind == AdOverlay::Kind::Rewarded ||
               o.kind == AdOverlay::Kind::AppOpen || o.kind == AdOverlay::Kind::MediationDebugger;
    });
    if (covered) {
        // A full-screen overlay hides the game: don't pay for drawing it.
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui_.draw({}, ads, width, height, hover);
        uiQuads_ = ui_.batch().quadCount();
        return;
    }
    // The UI first, so the scene is not shaded where opaque UI will cover it.
    ui_.prepare(layoutUi(e.world()), ads, width, height, hover, &e.ui(), e.state().problem());
    scene_.draw(e, width, height, ui_.batch().opaqueBoxes());
    ui_.composite();
    uiQuads_ = ui_.batch().quadCount();
}

}  // namespace cs::render
