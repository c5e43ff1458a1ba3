// The window's own options, and the window loaded on demand: the headless runner and the bot
// never load the window, display or audio libraries, so they start in a few milliseconds.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "desktop.h"
#include "window_prefs.h"

namespace cs::app {

void addDesktopOptions(CLI::App& app, DesktopOptions& d) {
    app.add_option_function<std::string>(
           "--size",
           [&d](const std::string& s) {
               int w = 0, h = 0;
               char x = 0, extra = 0;
               if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                   !validWindowSide(w) || !validWindowSide(h))
                   throw CLI::ValidationError("--size", "expects WIDTHxHEIGHT, e.g. 1280x720, got '" + s + "'");
               d.width = w;
               d.height = h;
               d.sizeGiven = true;
           },
           "window size in pixels (default: as last left, else 1280x720, either shrunk to fit the screen)")
        ->type_name("WxH");
    app.add_flag("--fullscreen", d.fullscreen, "start in fullscreen (F11 toggles; the choice is kept)");
}

int openWindow(const RunOptions& opts, const DesktopOptions& window, const SessionSetup& setup) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path bin = ec ? std::filesystem::path(".") : exe.parent_path();
    // Beside the program in the build tree; the game's private library folder once installed.
    std::filesystem::path module = bin / kWindowModule;
    if (!std::filesystem::exists(module, ec))
        module = (bin / ".." / CURBSIDE_MODULE_SUBDIR / kWindowModule).lexically_normal();
    // Loaded for good: the window's libraries stay until the process ends.
    void* lib = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "curbside: no window: %s\n", dlerror());
        return kNoDisplay;
    }
    auto* run = reinterpret_cast<WindowEntry>(dlsym(lib, kWindowEntry));
    if (!run) {
        std::fprintf(stderr, "curbside: no window: %s has no %s\n", module.c_str(), kWindowEntry);
        return kNoDisplay;
    }
    return run(opts, window, setup);
}

}  // namespace cs::app
