#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The main menu: the garage scenery with the trucks on show, and the menu's panels (main menu,
// settings, daily reward, coins, mode and level selection, garage and paint).
void buildMainMenu(Engine& e);

}  // namespace cs::scenes
