#pragma once
// Draws the engine's UI widgets from the 1280x720 reference canvas into the window: panels with
// rounded corners, images (plain, named sprites, with fill), sliders, buttons with their hover,
// held and disabled looks, labels; then the ad network's overlays above everything.
//
// Named sprites an Image can ask for: "circle", "steering_wheel", "arrow_up", "arrow_down",
// "arrow_left", "arrow_right". Any other name draws as a plain rectangle of the image's colour.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui_state.h"
#include "render/font.h"
#include "render/ui_batch.h"
#include "render/ui_layout.h"
#include "services/ad_network.h"

namespace cs::render {

class UiRenderer {
public:
    explicit UiRenderer(const std::filesystem::path& font = defaultFontPath());

    // pointer: where the mouse is, in canvas units, when it is over the window. ui: the
    // keyboard focus (drawn as a ring) and the key hints. notice: one line shown small at the
    // top, above the game (saving trouble); empty for none.
    void draw(const std::vector<UiNode>& nodes, const std::vector<AdOverlay>& ads, int width, int height,
              std::optional<glm::vec2> pointer, const UiState* ui = nullptr, std::string_view notice = {});
    // draw() in three steps, so what the UI will cover is known before the scene is drawn under
    // it: the quads, found on the CPU without a GL call; the kept drawing brought up to them;
    // that drawing laid over the frame.
    void layout(const std::vector<UiNode>& nodes, const std::vector<AdOverlay>& ads, int width, int height,
                std::optional<glm::vec2> pointer, const UiState* ui = nullptr, std::string_view notice = {});
    void redraw() { batch_.prepare(); }
    void composite() { batch_.composite(); }

    UiBatch& batch() { return batch_; }

private:
    void drawNode(const UiNode& n, const CanvasTransform& t, const Button* hovered, const UiState* ui);

    FontAtlas font_;
    UiBatch batch_;
};

}  // namespace cs::render
