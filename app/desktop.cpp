#include "desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "game/core/audio_clips.h"
#include "player_data.h"
#include "render/audio_output.h"
#include "render/desktop_input.h"
#include "render/frame_renderer.h"
#include "render/gl_window.h"
#include "session.h"
#include "window_lifecycle.h"
#include "window_prefs.h"

namespace cs::app {

int runDesktop(const RunOptions& given, const DesktopOptions& window, const SessionSetup& setup) {
    using Clock = std::chrono::steady_clock;
    const bool timed = window.timed || given.screenshot.has_value();

    // The player's game lasts from one start to the next.
    RunOptions opts = given;
    if (!opts.dataDir) {
        std::string error;
        opts.dataDir = preparePlayerDataDir(error);
        if (!opts.dataDir) {
            std::fprintf(stderr, "curbside: %s\n", error.c_str());
            return 2;
        }
    }

    Log::toStderr(true);
    Session session(opts, std::make_unique<DesktopDevice>());
    Engine& engine = session.engine();
    SavedState& saved = engine.state();

    const WindowShape shape = windowToOpen(saved, {window.width, window.height, window.fullscreen}, window.sizeGiven);
    render::WindowOptions wo;
    wo.width = shape.width;
    wo.height = shape.height;
    wo.fullscreen = shape.fullscreen;
    wo.fitDisplay = !window.sizeGiven;
    wo.vsync = !timed;
    std::string error;
    auto win = render::GlWindow::open(wo, error);
    if (!win) {
        std::fprintf(stderr, "curbside: no display for a window (%s)\n", error.c_str());
        return kNoDisplay;
    }
    if (setup) setup(session);

    std::unique_ptr<render::FrameRenderer> view;
    try {
        view = std::make_unique<render::FrameRenderer>();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "curbside: cannot draw: %s\n", ex.what());
        return 1;
    }
    std::vector<render::Mixer::ClipSpec> clipSpecs;
    for (const auto& c : clips::kAll)
        clipSpecs.push_back({std::string(c.name), std::string(c.voice), c.seconds, c.loops});
    render::AudioOutput audio(clipSpecs);
    render::DesktopInput input(engine);
    WindowLifecycle lifecycle(engine);
    session.begin();

    const long totalFrames = std::max(1L, std::lround(opts.runSeconds / Session::kFrame));
    long frames = 0;
    // The wall time from one swap to the next, for the dump's frame figures.
    std::vector<double> frameTimes;
    const auto loopStart = Clock::now();
    auto lastSwap = loopStart;
    double pending = 0;
    auto last = Clock::now();
    bool quit = false;
    // A drawn frame is swapped in only once the next frame's steps are done: the driver works on
    // it meanwhile (a software rasterizer does all the drawing), instead of the game waiting for
    // it at the swap first and then stepping.
    bool drawnUnswapped = false;
    auto swapDrawn = [&] {
        if (!drawnUnswapped) return;
        win->swap();
        const auto swapped = Clock::now();
        frameTimes.push_back(std::chrono::duration<double>(swapped - lastSwap).count());
        lastSwap = swapped;
        drawnUnswapped = false;
    };

    while (!quit) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) quit = true;
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                win->toggleFullscreen();
                if (!timed) keepFullscreen(saved, (SDL_GetWindowFlags(win->sdl()) & SDL_WINDOW_FULLSCREEN) != 0);
                continue;
            }
            if (ev.type == SDL_WINDOWEVENT && !timed) {
                // A scripted run keeps its own background/foreground actions and the player's window.
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        lifecycle.focusLost();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        lifecycle.hidden();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        lifecycle.shown();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The windowed size only: fullscreen and maximised sizes are the screen's.
                        if (!(SDL_GetWindowFlags(win->sdl()) &
                              (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
                            int w = 0, h = 0;
                            SDL_GetWindowSize(win->sdl(), &w, &h);
                            keepWindowSize(saved, w, h);
                        }
                        break;
                    default:
                        break;
                }
            }
            input.handle(ev);
        }

        const glm::ivec2 px = win->drawableSize();
        int wx = 0, wy = 0;
        SDL_GetWindowSize(win->sdl(), &wx, &wy);
        input.setView(render::CanvasTransform::fit(px.x, px.y), wx > 0 ? static_cast<float>(px.x) / wx : 1.f,
                      {static_cast<float>(wx), static_cast<float>(wy)});
        // The interface and the ad views anchor to the window as it is now.
        const glm::vec2 screen = UiState::screenFor(px.x, px.y);
        engine.ui().setScreen(screen);
        if (AdNetwork* ads = engine.service<AdNetwork>()) ads->setScreen(engine.ui().screen());

        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        int steps = 1;
        if (!timed) {
            // Real time in 1/60 s frames; a display at 60 Hz gets exactly one per refresh.
            if (std::fabs(dt - Session::kFrame) < 0.002) dt = Session::kFrame;
            pending = std::min(pending + dt, 0.25);
            steps = static_cast<int>(pending / Session::kFrame);
            pending -= steps * Session::kFrame;
        }
        for (int i = 0; i < steps; ++i) {
            input.update();
            session.step();
            ++frames;
        }
        audio.update(engine);
        if (engine.device().quitRequested()) quit = true;
        if (timed && frames >= totalFrames) quit = true;

        // A screenshot run draws only the frame it keeps: the ones before it would only cost time.
        if (opts.screenshot && !quit) continue;
        // What to draw is found, and the UI drawn into its texture, while the driver still draws
        // the last frame; then that is shown.
        view->prepare(engine, px.x, px.y, input.hover());
        view->drawOffscreen();
        swapDrawn();
        view->draw();
        if (quit && opts.screenshot) {
            if (!render::writePng(*opts.screenshot, render::readFrame(px.x, px.y))) {
                std::fprintf(stderr, "curbside: cannot write the screenshot %s\n", opts.screenshot->string().c_str());
                return 1;
            }
        }
        win->flush();
        drawnUnswapped = true;
        if (quit) swapDrawn();

        if (!timed) {
            // Without vsync don't spin faster than the display; in the background the game stands
            // still, so a few frames a second show the ad network's overlays.
            const double budget = lifecycle.isHidden()  ? 0.1
                                  : engine.foreground() ? 1.0 / win->refreshRate()
                                                        : 1.0 / 15;
            const double spent = std::chrono::duration<double>(Clock::now() - now).count();
            if (spent < budget - 0.001)
                std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent - 0.0005));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
    session.addDumpSection([&frameTimes, seconds](nlohmann::json& out) {
        std::vector<double> sorted = frameTimes;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted.empty() ? 0 : sorted[(sorted.size() - 1) * 99 / 100];
        out["render"] = {{"frames", frameTimes.size()},
                         {"seconds", seconds},
                         {"fps", seconds > 0 ? static_cast<double>(frameTimes.size()) / seconds : 0},
                         {"p99FrameMs", p99 * 1000}};
    });
    if (opts.screen) std::cout << session.screenText();
    if (opts.dump) std::cout << session.dumpText() << "\n";
    return 0;
}

}  // namespace cs::app

extern "C" int curbside_run_window(const cs::app::RunOptions& opts, const cs::app::DesktopOptions& window,
                                   const cs::app::SessionSetup& setup) {
    return cs::app::runDesktop(opts, window, setup);
}
