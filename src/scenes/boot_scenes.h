#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The consent screen, the first scene of the game.
void buildGDPR(Engine& e);
// The splash with its loading messages, before the main menu.
void buildSplash(Engine& e);

}  // namespace cs::scenes
