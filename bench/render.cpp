// The game's own window loop at 1280x720 on "Game_Play" (career level 2, a fixed seed so every
// run is the same): the truck drives down the road to the first bin, stands while it is lifted
// (the player presses Attach as soon as it shows), then drives on through the city at speed,
// 24 s of frames run back to back as a scripted window run does. Each case starts the game with the software rasterizer on 1, 2 or every thread
// (LP_NUM_THREADS) and reads the frame figures the window puts in its dump: frames per second
// and the 99th-percentile frame time. Needs a display: run it under
// `xvfb-run -a -s "-screen 0 1280x720x24"` for Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>

#include "driving_script.h"

namespace {

// The window run's dump, or an empty object when the game could not open a window.
// Each run keeps its save and log in a fresh temporary folder, never in the player's.
nlohmann::json runWindow(int threads) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "curbside-bench-render-XXXXXX").string();
    if (!mkdtemp(dir.data())) return nlohmann::json::object();
    const std::string cmd = "LP_NUM_THREADS=" + std::to_string(threads) + " SDL_AUDIODRIVER=dummy '" +
                            CURBSIDE_EXE + "' --data-dir '" + dir + "' --size 1280x720 " + bench::kDrivingScript +
                            " --dump 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        return nlohmann::json::object();
    }
    std::string out;
    std::array<char, 65536> buf{};
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    const int status = pclose(p);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (status != 0 || out.empty()) return nlohmann::json::object();
    return nlohmann::json::parse(out, nullptr, false);
}

void BM_WindowLoop(benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double fps = 0, p99 = 0, frames = 0;
    for (auto _ : state) {
        const nlohmann::json dump = runWindow(threads);
        if (!dump.is_object() || !dump.contains("render")) {
            state.SkipWithError("no window (run under xvfb-run)");
            return;
        }
        const nlohmann::json& r = dump["render"];
        state.SetIterationTime(r["seconds"].get<double>());
        fps += r["fps"].get<double>();
        p99 = std::max(p99, r["p99FrameMs"].get<double>());
        frames += r["frames"].get<double>();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rasterizer_threads"] = threads;
    state.counters["fps"] = fps / n;
    state.counters["p99_frame_ms"] = p99;
    state.counters["frames"] = frames / n;
}
// 0: every thread of the machine.
BENCHMARK(BM_WindowLoop)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
