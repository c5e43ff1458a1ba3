/*
 * Adds up unscaled frame time until it reaches seconds, then loads nextScene once; loading_ blocks
 * repeats.
 */
#include "game/menus/loading_screen.h"

#include "engine/engine.h"

namespace cs {

void LoadingScreen::update() {
    if (loading_) return;
    shown_ += engine().clock().unscaledDeltaTime();
    if (shown_ < seconds) return;
    loading_ = true;
    engine().loadScene(nextScene);
}

}  // namespace cs
