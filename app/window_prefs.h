#pragma once
// The window as the player left it: its windowed size and the fullscreen choice, kept in the
// saved game beside the game's own keys and used at the next start unless the command line says
// otherwise.
#include "engine/saved_state.h"

namespace cs::app {

struct WindowShape {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
};

inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";
inline constexpr const char* kWindowFullscreenKey = "WindowFullscreen";

// Sides a window may have, from the command line or the saved game.
bool validWindowSide(int pixels);

// `asked` is the command line's window: its size counts when `sizeGiven`, and its fullscreen
// when set. Otherwise the saved size (if valid) and the saved fullscreen choice.
WindowShape windowToOpen(const SavedState& saved, const WindowShape& asked, bool sizeGiven);

// A windowed size the player gave the window; sizes out of range are not kept.
void keepWindowSize(SavedState& saved, int width, int height);
void keepFullscreen(SavedState& saved, bool fullscreen);

}  // namespace cs::app
