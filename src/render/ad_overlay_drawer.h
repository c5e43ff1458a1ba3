#pragma once
// The ad network's overlays as a player sees them: framed in gold with an "Ad" badge so they
// never pass for part of the game; full-screen ads cover the whole window.
#include <vector>

#include "render/ui_batch.h"
#include "render/ui_layout.h"
#include "services/ad_network.h"

namespace cs::render {

void drawAdOverlays(UiBatch& batch, const std::vector<AdOverlay>& ads, const CanvasTransform& t, int width, int height);

}  // namespace cs::render
