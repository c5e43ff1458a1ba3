#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The career and free-mode scene: the city, the trucks, the player and the HUD.
void buildGamePlay(Engine& e);

}  // namespace cs::scenes
