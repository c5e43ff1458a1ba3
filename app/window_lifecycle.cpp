#include "window_lifecycle.h"

#include "engine/ui.h"
#include "services/ad_network.h"

namespace cs::app {

bool fullscreenAdOpen(const Engine& e) {
    const AdNetwork* net = e.service<AdNetwork>();
    if (!net) return false;
    for (const AdOverlay& o : net->overlays())
        if (o.kind == AdOverlay::Kind::Interstitial || o.kind == AdOverlay::Kind::Rewarded ||
            o.kind == AdOverlay::Kind::AppOpen)
            return true;
    return false;
}

void WindowLifecycle::focusLost() {
    // Nothing runs to pause while in the background or with the clock already stopped (paused,
    // or a screen that holds it).
    if (hidden_ || !engine_.foreground() || engine_.clock().timeScale() == 0) return;
    for (const char* name : kPauseButtons)
        if (Object* o = engine_.world().find(name))
            if (Button* b = o->get<Button>(); b && b->click()) return;
}

void WindowLifecycle::hidden() {
    hidden_ = true;
    engine_.setForeground(false);
}

void WindowLifecycle::shown() {
    if (!hidden_) return;
    hidden_ = false;
    if (!fullscreenAdOpen(engine_)) engine_.setForeground(true);
}

}  // namespace cs::app
