#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// A plain loading screen between the menus and the mini games.
void buildLoading(Engine& e);

}  // namespace cs::scenes
