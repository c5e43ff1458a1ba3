#pragma once
// The ad panels a scene places: the loading cover with its medium rectangle, loading texts and
// bar; a panel that shows the rectangle while it is up; and the rotating picture of the maker's
// other games with its open button.
#include <string>

#include "engine/engine.h"
#include "game/ads/ad_panels.h"
#include "scenes/scene_kit.h"

namespace cs::kit {

// A full-screen cover that a screen leaves behind it; its bar fills in the 10 s the screens hold
// it.
Object& loadingCover(Engine& e, const std::string& name, Object* parent, int layer = 10);

// Marks a panel as one that shows the medium rectangle while it is up.
void showsRectangle(Object& panel);

// The promoted games of the deployment settings, one picture each, turning every 5 s; the
// button opens the page of the game on display. Panel must be a CrossPromotion or
// CrossPromotionTwo: each class keeps its own place in the list for the run.
template <class Panel>
Panel& crossPromotion(Engine& e, const std::string& name, Object* parent, const Place& place);

}  // namespace cs::kit
