#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The chase mini game on an open plain by day: the player's car, the spawned chasers, obstacles
// and coins, the car shop and the HUD with its pause and game-over screens.
void buildCarChaseGame(Engine& e);
// The same game at night in a walled arena the car wraps around, with a camera that turns with it.
void buildCarChaseGame2(Engine& e);

}  // namespace cs::scenes
