#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The zigzag runner over green fields: the start strip, the road and pickup templates, the three
// vehicles, the scenery variants by time of day, and the HUD with pause, shop and result screens.
void buildCSGame(Engine& e);
// The same runner through a desert, won at 5000 points.
void buildCSGame2(Engine& e);

}  // namespace cs::scenes
