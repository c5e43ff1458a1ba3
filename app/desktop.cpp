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
#include "render/audio_output.h"
#include "render/desktop_input.h"
#include "render/frame_renderer.h"
#include "render/gl_window.h"
#include "session.h"

namespace cs::app {

namespace {

bool fullscreenAdOpen(const Engine& e) {
    const AdNetwork* net = e.service<AdNetwork>();
    if (!net) return false;
    for (const AdOverlay& o : net->overlays())
        if (o.kind == AdOverlay::Kind::Interstitial || o.kind == AdOverlay::Kind::Rewarded ||
            o.kind == AdOverlay::Kind::AppOpen)
            return true;
    return false;
}

}  // namespace

int runDesktop(const RunOptions& opts, const DesktopOptions& window, const SessionSetup& setup) {
    using Clock = std::chrono::steady_clock;
    const bool timed = window.timed || opts.screenshot.has_value();

    render::WindowOptions wo;
    wo.width = window.width;
    wo.height = window.height;
    wo.fullscreen = window.fullscreen;
    wo.vsync = !timed;
    std::string error;
    auto win = render::GlWindow::open(wo, error);
    if (!win) {
        std::fprintf(stderr, "curbside: no display for a window (%s)\n", error.c_str());
        return kNoDisplay;
    }

    Log::toStderr(true);
    Session session(opts, std::make_unique<DesktopDevice>());
    Engine& engine = session.engine();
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
    bool minimised = false;

    while (!quit) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) quit = true;
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                win->toggleFullscreen();
                continue;
            }
            if (ev.type == SDL_WINDOWEVENT && !timed) {
                // A scripted run keeps its own background/foreground actions; only play follows focus.
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        engine.setForeground(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised = true;
                        engine.setForeground(false);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        minimised = false;
                        [[fallthrough]];
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // A full-screen ad keeps the game in the background until it is closed.
                        if (!fullscreenAdOpen(engine)) engine.setForeground(true);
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

        view->draw(engine, px.x, px.y, input.hover());
        if (quit && opts.screenshot) {
            if (!render::writePng(*opts.screenshot, render::readFrame(px.x, px.y))) {
                std::fprintf(stderr, "curbside: cannot write the screenshot %s\n", opts.screenshot->string().c_str());
                return 1;
            }
        }
        win->swap();
        const auto swapped = Clock::now();
        frameTimes.push_back(std::chrono::duration<double>(swapped - lastSwap).count());
        lastSwap = swapped;

        if (!timed) {
            // Without vsync don't spin faster than the display; in the background the game stands
            // still, so a few frames a second show the ad network's overlays.
            const double budget = minimised ? 0.1 : engine.foreground() ? 1.0 / win->refreshRate() : 1.0 / 15;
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
