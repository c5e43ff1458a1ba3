#pragma once
// What the desktop window's state means to the game. Minimising or hiding the window is leaving
// the app, as going to the background on a phone: no frame runs until it is shown again, and
// the return may show an app-open ad. Losing the focus to another window is not leaving: it
// only pauses play, as the screen's own pause button would. Kept apart from SDL so the rules
// can be checked headless.
#include "engine/engine.h"

namespace cs::app {

class WindowLifecycle {
public:
    explicit WindowLifecycle(Engine& engine) : engine_(engine) {}

    void focusLost();
    void hidden();  // minimised or hidden
    void shown();   // restored or shown again
    bool isHidden() const { return hidden_; }

    // The pause buttons of the play screens, by the names their scenes give them.
    static constexpr const char* kPauseButtons[] = {"pause_btn", "Pause_btn"};

private:
    Engine& engine_;
    bool hidden_ = false;
};

// A full-screen ad is open: the app stays in the background until it closes.
bool fullscreenAdOpen(const Engine& engine);

}  // namespace cs::app
