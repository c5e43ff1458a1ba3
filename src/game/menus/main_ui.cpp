#include "game/menus/main_ui.h"

namespace cs {

bool main_UI::isFromNext = false;

}  // namespace cs
