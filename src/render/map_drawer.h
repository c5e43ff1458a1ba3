#pragma once
// Draws a MapView widget: its background, the ground plan's lines clipped to the rect, and the
// shown MapMarker children of its object.
#include "engine/map_view.h"
#include "render/ui_batch.h"

namespace cs::render {

void drawMap(UiBatch& batch, const Object& o, const MapView& map, const PxRect& r, float scale);

// Clips the segment a-b (in the rect's 0..1 fractions) to the unit square; false when nothing
// of it is inside.
bool clipToUnit(glm::vec2& a, glm::vec2& b);

}  // namespace cs::render
