// The desktop renderer on the "Game_Play" scene at the start of career level 2, 1280x720.
// Needs a display: run it under `xvfb-run -a -s "-screen 0 1280x720x24"` for the software
// renderer (llvmpipe).
//   BM_RenderFrame: a whole frame as the window shows it (scene, shadow pass, UI, swap, and
//                   the GL work finished): its rate is the frames per second.
//   BM_RenderCpu:   the renderer's own CPU time per frame (walking the scene, building the
//                   instance and UI batches, issuing the GL calls), GL work excluded.
#include <benchmark/benchmark.h>

#include <chrono>

#include "render/frame_renderer.h"
#include "render/gl_window.h"
#include "session.h"

namespace {

struct Fixture {
    std::unique_ptr<cs::render::GlWindow> window;
    std::unique_ptr<cs::app::Session> session;
    std::unique_ptr<cs::render::FrameRenderer> view;
    std::string error;

    Fixture() {
        cs::render::WindowOptions o;
        o.vsync = false;
        window = cs::render::GlWindow::open(o, error);
        if (!window) return;
        cs::app::RunOptions opts;
        opts.scene = "Game_Play";
        opts.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{2}}};
        session = std::make_unique<cs::app::Session>(opts);
        session->begin();
        for (int i = 0; i < 180; ++i) session->step();
        view = std::make_unique<cs::render::FrameRenderer>();
    }
    static Fixture& get() {
        static Fixture f;
        return f;
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Fixture& f = Fixture::get();
    if (!f.window) {
        state.SkipWithError(("no display: " + f.error).c_str());
        return;
    }
    const glm::ivec2 size = f.window->drawableSize();
    for (auto _ : state) {
        f.view->draw(f.session->engine(), size.x, size.y);
        f.window->swap();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["instances"] = f.view->sceneStats().instances;
    state.counters["drawCalls"] = f.view->sceneStats().drawCalls;
    state.counters["triangles"] = static_cast<double>(f.view->sceneStats().triangles);
    state.counters["uiQuads"] = f.view->uiQuads();
    state.SetLabel(std::to_string(size.x) + "x" + std::to_string(size.y));
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_RenderCpu(benchmark::State& state) {
    Fixture& f = Fixture::get();
    if (!f.window) {
        state.SkipWithError(("no display: " + f.error).c_str());
        return;
    }
    const glm::ivec2 size = f.window->drawableSize();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f.view->draw(f.session->engine(), size.x, size.y);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        f.window->swap();
        glFinish();
    }
}
BENCHMARK(BM_RenderCpu)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
