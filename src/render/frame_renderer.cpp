#include "render/frame_renderer.h"

namespace cs::render {

FrameRenderer::FrameRenderer(const std::filesystem::path& font) : ui_(font) {}

void FrameRenderer::draw(const Engine& e, int width, int height, std::optional<glm::vec2> hover) {
    scene_.draw(e, width, height);
    std::vector<AdOverlay> ads;
    if (const AdNetwork* net = e.service<AdNetwork>()) ads = net->overlays();
    ui_.draw(layoutUi(e.world()), ads, width, height, hover);
    uiQuads_ = ui_.batch().quadCount();
}

}  // namespace cs::render
