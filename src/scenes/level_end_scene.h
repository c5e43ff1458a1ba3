#pragma once
#include "engine/engine.h"

namespace cs::scenes {

// "End level screen": the result of a career level or a free-mode game and the ways on.
void buildLevelEnd(Engine& e);

}  // namespace cs::scenes
