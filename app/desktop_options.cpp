// The window's own options, and the window loaded on demand: the headless runner and the bot
// never load the window, display or audio libraries, so they start in a few milliseconds.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "desktop.h"

namespace cs::app {

void addDesktopOptions(CLI::App& app, DesktopOptions& d) {
    app.add_option_function<std::string>(
           "--size",
           [&d](const std::string& s) {
               int w = 0, h = 0;
               char x = 0, extra = 0;
               if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
                   h < 64 || w > 16384 || h > 16384)
                   throw CLI::ValidationError("--size", "expects WIDTHxHEIGHT, e.g. 1280x720, got '" + s + "'");
               d.width = w;
               d.height = h;
           },
           "window size in pixels (default 1280x720)")
        ->type_name("WxH");
    app.add_flag("--fullscreen", d.fullscreen, "start in fullscreen (F11 toggles)");
}

int openWindow(const RunOptions& opts, const DesktopOptions& window, const SessionSetup& setup) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path module = (ec ? std::filesystem::path(".") : exe.parent_path()) / kWindowModule;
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
