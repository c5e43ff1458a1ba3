// Saved game state: reads come from memory, every write is a committed SQLite transaction on a
// real file (in TMPDIR, else /tmp).
#include "engine/saved_state.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "curbside-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A store about the size of a played game's: every key of the game and a few dozen built ones.
void fill(cs::SavedState& s) {
    for (int t = 0; t < 10; ++t)
        for (int p = 1; p <= 8; ++p) s.setInt("Car" + std::to_string(t) + "Lock" + std::to_string(p), 1);
    s.setInt("TotalCash", 12500);
    s.setFloat("SetTruck1CurrentCapacity", 2000.f);
    s.setString("LastRewardTime", "2024-05-01 10:00:00");
}

void BM_ReadInt(benchmark::State& st) {
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "TotalCash";
    for (auto _ : st) benchmark::DoNotOptimize(s.getInt(key));
}
BENCHMARK(BM_ReadInt);

void BM_ReadFloat(benchmark::State& st) {
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "SetTruck1CurrentCapacity";
    for (auto _ : st) benchmark::DoNotOptimize(s.getFloat(key));
}
BENCHMARK(BM_ReadFloat);

void BM_ReadMissing(benchmark::State& st) {
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "NeverWritten";
    for (auto _ : st) benchmark::DoNotOptimize(s.getInt(key, 7));
}
BENCHMARK(BM_ReadMissing);

// Each iteration writes a new value, so every one is a real commit.
void BM_CommittedWriteInt(benchmark::State& st) {
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "TotalCash";
    int32_t v = 0;
    for (auto _ : st) s.setInt(key, ++v);
    if (!s.durable()) st.SkipWithError("the store went memory-only");
}
BENCHMARK(BM_CommittedWriteInt)->Unit(benchmark::kMicrosecond);

void BM_CommittedWriteFloat(benchmark::State& st) {
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "Volume";
    float v = 0.f;
    for (auto _ : st) s.setFloat(key, v += 0.001f);
    if (!s.durable()) st.SkipWithError("the store went memory-only");
}
BENCHMARK(BM_CommittedWriteFloat)->Unit(benchmark::kMicrosecond);

// The time of each committed single-key write, one by one, over a run long enough to take in
// the log's checkpoints: the median, the 99.9th percentile and the slowest, in microseconds. A
// scene load (where the game folds the log in) comes every 2,000 writes, outside the timing.
void BM_CommittedWriteLatency(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    cs::SavedState s(dir.path);
    fill(s);
    const std::string key = "TotalCash";
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(st.max_iterations));
    int32_t v = 0;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        s.setInt(key, ++v);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (v % 2000 == 0) {
            st.PauseTiming();
            s.checkpoint();
            st.ResumeTiming();
        }
    }
    if (!s.durable()) st.SkipWithError("the store went memory-only");
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))]; };
    st.counters["median_us"] = at(0.5);
    st.counters["p999_us"] = at(0.999);
    st.counters["max_us"] = us.back();
}
BENCHMARK(BM_CommittedWriteLatency)->Iterations(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
