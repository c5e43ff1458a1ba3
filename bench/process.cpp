// The game's own program seen from outside, each run from exec to exit as a player or a script
// starts it (stdout and stderr to /dev/null):
//   BM_StartToExit:  `curbside sim --scene Game_Play --run 0`: wall time per run, the CPU time
//                    (user + system) the process took and its page faults;
//   BM_StartFloor:   the same for a program that loads the shared libraries the headless game
//                    loads (Bullet's, the C++ runtime) and ends at once (floor/start_floor.cpp):
//                    the system's share of a start (process creation, the dynamic loader, the
//                    process's end), which no code of the game can take back;
//   BM_PeakMemory:   the resident set's high-water mark (getrusage's ru_maxrss of the ended
//                    process) of 30 s of free-mode play headless, the bot on career level 30
//                    and on a new player's journey, and the driving run bench_render plays
//                    (driving_script.h) in the window at 1280x720 and at 1920x1080 (skipped
//                    without a display: run under `xvfb-run -a -s "-screen 0 1920x1080x24"`;
//                    LP_NUM_THREADS picks the rasterizer threads as usual).
// CURBSIDE_BENCH_EXE names another build of the program to run (an older one kept aside, to
// compare the two side by side on the same minute).
// The two start benchmarks time a copy of the program (with the share/ folder beside it), as an
// install leaves it: a file the linker has just written sits in the page cache in small pieces,
// and a start from it takes more page faults (about 530 instead of 515 for the game) than the
// same bytes copied, so a fresh build would otherwise lose against an older build copied aside.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driving_script.h"

extern char** environ;

namespace {

struct Ended {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMb = 0;
    double pageFaults = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs exe with args and waits for it; its own figures come from wait4.
Ended run(std::string exe, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Ended out;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return out;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return out;
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.cpuSeconds = seconds(use.ru_utime) + seconds(use.ru_stime);
    out.peakMb = static_cast<double>(use.ru_maxrss) / 1024.0;  // kB on Linux
    out.pageFaults = static_cast<double>(use.ru_minflt + use.ru_majflt);
    return out;
}

std::string gameExe() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* other = std::getenv("CURBSIDE_BENCH_EXE");
    return other && *other ? other : CURBSIDE_EXE;
}

Ended runGame(const std::vector<std::string>& args) { return run(gameExe(), args); }

// A copy of a program in a folder of its own, laid out as beside the original (app/ and share/),
// removed again at the end.
class StagedCopy {
public:
    explicit StagedCopy(const std::filesystem::path& exe) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "curbside-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        std::error_code ec;
        const fs::path app = dir_ / exe.parent_path().filename();
        fs::create_directories(app, ec);
        fs::copy_file(exe, app / exe.filename(), ec);
        if (ec) return;
        const fs::path share = exe.parent_path() / ".." / "share";
        if (fs::is_directory(share, ec)) fs::copy(share, dir_ / "share", fs::copy_options::recursive, ec);
        if (!ec) exe_ = (app / exe.filename()).string();
    }
    ~StagedCopy() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Empty when the copy could not be made.
    const std::string& exe() const { return exe_; }

private:
    std::filesystem::path dir_;
    std::string exe_;
};

// Wall time, CPU time and page faults per run, as BM_StartToExit reports them.
void timeRuns(benchmark::State& state, const std::function<Ended()>& once) {
    double cpu = 0, faults = 0;
    for (auto _ : state) {
        const Ended e = once();
        if (!e.ok) {
            state.SkipWithError("the program did not run to its end");
            return;
        }
        state.SetIterationTime(e.wallSeconds);
        cpu += e.cpuSeconds;
        faults += e.pageFaults;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu * 1e3 / runs;
    state.counters["page_faults"] = faults / runs;
}

void BM_StartToExit(benchmark::State& state) {
    const StagedCopy copy(gameExe());
    if (copy.exe().empty()) {
        state.SkipWithError("cannot copy the program");
        return;
    }
    timeRuns(state, [&copy] { return run(copy.exe(), {"sim", "--scene", "Game_Play", "--run", "0"}); });
}
BENCHMARK(BM_StartToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_StartFloor(benchmark::State& state) {
    const StagedCopy copy(START_FLOOR_EXE);
    if (copy.exe().empty()) {
        state.SkipWithError("cannot copy the program");
        return;
    }
    timeRuns(state, [&copy] { return run(copy.exe(), {}); });
}
BENCHMARK(BM_StartFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)
    ->ReportAggregatesOnly(true);

struct MemoryCase {
    const char* name;
    std::vector<std::string> args;
    bool window;
};

std::vector<std::string> windowArgs(const char* size) {
    std::vector<std::string> args{"--size", size};
    std::istringstream words(bench::kDrivingScript);
    for (std::string w; words >> w;) args.push_back(w);
    return args;
}

const std::vector<MemoryCase>& memoryCases() {
    static const std::vector<MemoryCase> cases{
        {"sim_free_mode_30s", {"sim", "--scene", "Game_Play", "--set", "SelectMode=i:1", "--run", "30"}, false},
        {"bot_level30", {"bot", "--level", "30", "--seed", "3"}, false},
        {"bot_journey", {"bot", "--journey", "--seed", "7"}, false},
        {"window_driving_1280x720", windowArgs("1280x720"), true},
        {"window_driving_1920x1080", windowArgs("1920x1080"), true},
    };
    return cases;
}

void BM_PeakMemory(benchmark::State& state) {
    const MemoryCase& c = memoryCases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.name);
    std::vector<std::string> args = c.args;
    std::filesystem::path dir;
    if (c.window) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            state.SkipWithError("no window (run under xvfb-run)");
            return;
        }
        // Never the player's own data folder.
        std::string tmpl = (std::filesystem::temp_directory_path() / "curbside-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            state.SkipWithError("cannot make a data folder");
            return;
        }
        dir = tmpl;
        args.insert(args.begin(), {"--data-dir", dir.string()});
    }
    double peak = 0;
    for (auto _ : state) {
        const Ended e = runGame(args);
        if (!e.ok) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
        state.SetIterationTime(e.wallSeconds);
        peak = std::max(peak, e.peakMb);
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_PeakMemory)->DenseRange(0, static_cast<int>(memoryCases().size()) - 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
