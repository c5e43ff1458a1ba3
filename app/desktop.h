#pragma once
// The game in a window: the same session as `curbside sim` (data dir, saved state, services,
// scenes, scripted --at actions), drawn and heard. The engine runs 1/60 s frames of real time
// with its fixed physics step; they are drawn at the display's refresh rate. Minimising or
// hiding the window takes the game to the background, where no frame runs; losing the focus
// only pauses play (window_lifecycle.h). Without --data-dir the game lives in the player's data
// folder (player_data.h), which also keeps the window's size and fullscreen choice.
//
// With a run time (--run) or a screenshot the window quits after that much time, running the
// frames back to back like the headless runner, so a scripted run gives the same game as
// `curbside sim`; the screenshot is the last frame.
#include <CLI/CLI.hpp>
#include <functional>

#include "run_options.h"

namespace cs::app {

class Session;

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool sizeGiven = false;  // --size: the saved window size is not used
    bool timed = false;      // quit after the options' run time
};

// Returned when there is no display to open a window on; the caller falls back to headless.
inline constexpr int kNoDisplay = 3;

// Installs what the first scene must find (the ad network...) before it loads.
using SessionSetup = std::function<void(Session&)>;

// --size WxH and --fullscreen.
void addDesktopOptions(CLI::App& app, DesktopOptions& d);

// Runs the game in a window: the window module (render, SDL, GL, audio output) beside the
// executable, loaded now. kNoDisplay when it cannot load or no window opens.
int openWindow(const RunOptions& opts, const DesktopOptions& window, const SessionSetup& setup);

// The window module's one entry point (defined in desktop.cpp, built into the module).
inline constexpr const char* kWindowModule = "curbside_window.so";
inline constexpr const char* kWindowEntry = "curbside_run_window";
using WindowEntry = int (*)(const RunOptions&, const DesktopOptions&, const SessionSetup&);
int runDesktop(const RunOptions& opts, const DesktopOptions& window, const SessionSetup& setup);

}  // namespace cs::app
