#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// Registers every scene of the game in build order: the consent screen at 0, the splash at 1,
// the menus and play scenes after, and the four mini-game scenes at 8 to 11.
void registerScenes(Engine& e);

}  // namespace cs::scenes
