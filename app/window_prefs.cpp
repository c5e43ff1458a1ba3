/*
 * Carries the window's size and fullscreen choice between runs through the saved state, with one
 * range check guarding the size both when it is read and when it is stored.
 */
#include "window_prefs.h"

namespace cs::app {

bool validWindowSide(int pixels) { return pixels >= 64 && pixels <= 16384; }

WindowShape windowToOpen(const SavedState& saved, const WindowShape& asked, bool sizeGiven) {
    WindowShape w = asked;
    const int width = saved.getInt(kWindowWidthKey, 0), height = saved.getInt(kWindowHeightKey, 0);
    // The saved sides count only as a pair: a width of 1920 with no height, read as 0, leaves the
    // asked size whole.
    if (!sizeGiven && validWindowSide(width) && validWindowSide(height)) {
        w.width = width;
        w.height = height;
    }
    w.fullscreen = asked.fullscreen || saved.getInt(kWindowFullscreenKey, 0) == 1;
    return w;
}

void keepWindowSize(SavedState& saved, int width, int height) {
    if (!validWindowSide(width) || !validWindowSide(height)) return;
    // Each side is written only when it differs, so repeating a size sets nothing.
    if (saved.getInt(kWindowWidthKey, 0) != width) saved.setInt(kWindowWidthKey, width);
    if (saved.getInt(kWindowHeightKey, 0) != height) saved.setInt(kWindowHeightKey, height);
}

void keepFullscreen(SavedState& saved, bool fullscreen) {
    // A missing key reads as 0, so windowed mode on a fresh save writes nothing.
    if (saved.getInt(kWindowFullscreenKey, 0) != (fullscreen ? 1 : 0))
        saved.setInt(kWindowFullscreenKey, fullscreen ? 1 : 0);
}

}  // namespace cs::app
