// Saved game state: reads come from memory, every write is a committed SQLite transaction on a
// real file (in TMPDIR, else /tmp).
#include "engine/saved_state.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
