#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// The stop between a mini game and the main menu: the mini games' way home leads through it.
void buildLoading(Engine& e);

}  // namespace cs::scenes
