#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// "Game_intro": the typed intro story on a staged street, with its skip panel.
void buildGameIntro(Engine& e);

}  // namespace cs::scenes
