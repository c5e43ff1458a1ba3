#include "engine/saved_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace cs {
namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "curbside-state-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Files in dir whose names start with prefix.
std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool logMentions(const std::string& a, const std::string& b) {
    for (const auto& line : Log::captured())
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    return false;
}

void sql(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(SavedState, TypedValuesSurviveReopenExactly) {
    TempDir dir;
    const float nanWithPayload = std::bit_cast<float>(0x7fc01234u);
    const std::vector<std::pair<std::string, SavedState::Value>> written = {
        {"TotalCash", int32_t{1950}},
        {"Car1Lock3", int32_t{1}},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()},
        {"SetTruck1CurrentCapacity", 1500.f},
        {"third", 1.f / 3.f},
        {"negZero", -0.f},
        {"nan", nanWithPayload},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"LastRewardTime", std::string("2024-05-01 10:00:00")},
        {"empty", std::string()},
        {"unicode", std::string("Müllwagen \xF0\x9F\x9A\x9B")},
        {"nul", std::string("a\0b", 3)},
        {"it's'; DROP TABLE kv; --", std::string("'); DELETE FROM kv; --")},
        {"", int32_t{7}},
    };
    {
        SavedState s(dir.path);
        ASSERT_TRUE(s.durable());
        EXPECT_EQ(s.file(), dir.path / "savegame.db");
        for (const auto& [key, v] : written) {
            if (auto* i = std::get_if<int32_t>(&v)) s.setInt(key, *i);
            if (auto* f = std::get_if<float>(&v)) s.setFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&v)) s.setString(key, *t);
        }
        // Last write wins, whatever the kind.
        s.setInt("TotalCash", 2450);
        s.setString("Car1Lock3", "now a string");
    }
    SavedState s(dir.path);
    ASSERT_EQ(s.values().size(), written.size());
    for (const auto& [key, v] : written) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(s.hasKey(key));
        if (key == "TotalCash") {
            EXPECT_EQ(s.getInt(key), 2450);
        } else if (key == "Car1Lock3") {
            EXPECT_EQ(s.getString(key), "now a string");
            EXPECT_EQ(s.getInt(key, -1), -1);
        } else if (auto* i = std::get_if<int32_t>(&v)) {
            EXPECT_EQ(s.getInt(key), *i);
        } else if (auto* f = std::get_if<float>(&v)) {
            EXPECT_EQ(bits(s.getFloat(key)), bits(*f));
        } else {
            EXPECT_EQ(s.getString(key), std::get<std::string>(v));
        }
    }
}

TEST(SavedState, MissingKeysAndOtherKindsReadAsTheDefault) {
    TempDir dir;
    SavedState s(dir.path);
    s.setInt("SelectMode", 2);
    s.setFloat("Volume", 0.25f);
    s.setString("LastRewardTime", "yesterday");
    struct Case {
        std::string key;
        int32_t asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults 5, 9.5 and "none" where the key does not hold that kind.
    const std::vector<Case> cases = {
        {"SelectMode", 2, 9.5f, "none"},          {"Volume", 5, 0.25f, "none"},
        {"LastRewardTime", 5, 9.5f, "yesterday"}, {"selectmode", 5, 9.5f, "none"},  // keys are case-sensitive
        {"NeverWritten", 5, 9.5f, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.getInt(c.key, 5), c.asInt);
        EXPECT_EQ(s.getFloat(c.key, 9.5f), c.asFloat);
        EXPECT_EQ(s.getString(c.key, "none"), c.asString);
    }
    EXPECT_EQ(s.getInt("NeverWritten"), 0);
    EXPECT_EQ(s.getFloat("NeverWritten"), 0.f);
    EXPECT_FALSE(s.hasKey("NeverWritten"));
}

TEST(SavedState, DeleteAllPersists) {
    TempDir dir;
    {
        SavedState s(dir.path);
        s.setInt("TotalCash", 500);
        s.setFloat("Volume", 1.f);
        s.deleteAll();
        EXPECT_TRUE(s.values().empty());
        s.setInt("BuyItem1", 1);
    }
    SavedState s(dir.path);
    EXPECT_EQ(s.values().size(), 1u);
    EXPECT_EQ(s.getInt("BuyItem1"), 1);
    EXPECT_FALSE(s.hasKey("TotalCash"));
}

TEST(SavedState, MemoryOnlyStoreWorksWithoutAFile) {
    SavedState s;
    EXPECT_FALSE(s.durable());
    EXPECT_TRUE(s.file().empty());
    s.setInt("TotalCash", 3);
    EXPECT_EQ(s.getInt("TotalCash"), 3);
}

// A child process writes as fast as it can and reports each write once it returned; it is killed
// mid-loop. Every reported write must be in the file. Three rounds, so a later round also starts
// from a file whose writer was killed.
TEST(SavedStateDurability, KillNineLosesNoWriteThatReturned) {
    TempDir dir;
    int32_t next = 0;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SavedState s(dir.path);
            if (!s.durable()) _exit(2);
            for (int32_t i = next; i < next + 1'000'000; ++i) {
                s.setInt("k" + std::to_string(i), i);
                s.setFloat("f" + std::to_string(i), static_cast<float>(i) * 0.5f);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            _exit(0);
        }
        close(fds[1]);
        int32_t got = 0, last = -1;
        int reports = 0;
        // Reading on after the kill collects what the child reported just before it died.
        while (read(fds[0], &got, sizeof got) == sizeof got) {
            last = got;
            if (++reports == 300 + 100 * round) kill(pid, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
        ASSERT_GE(last, next + 299);

        Log::clearCaptured();
        SavedState s(dir.path);
        ASSERT_TRUE(s.durable());
        for (int32_t i = 0; i <= last; ++i) {
            ASSERT_EQ(s.getInt("k" + std::to_string(i), -1), i) << "round " << round;
            ASSERT_EQ(s.getFloat("f" + std::to_string(i), -1.f), static_cast<float>(i) * 0.5f) << "round " << round;
        }
        EXPECT_TRUE(filesStartingWith(dir.path, "savegame.db.corrupt").empty());
        next = last + 1;
    }
}

// The file size limit stands in for a full disk: the write that fails stays readable, the game
// goes on in memory, and the file keeps every write before it.
TEST(SavedStateDurability, FailedWriteKeepsTheValueInMemory) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        SavedState s(dir.path);
        s.setInt("before", 1);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        Log::clearCaptured();
        const std::string big(8 * 1024, 'x');
        int32_t i = 0;
        for (; i < 200 && s.durable(); ++i) {
            s.setString("big" + std::to_string(i), big + std::to_string(i));
            if (s.durable() && write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        if (s.durable()) _exit(4);
        if (s.getString("big" + std::to_string(i - 1)) != big + std::to_string(i - 1)) _exit(5);
        if (!logMentions("failed writing key 'big" + std::to_string(i - 1) + "'", "going on without saving")) _exit(6);
        s.setInt("after", 2);
        if (s.getInt("after") != 2) _exit(7);
        _exit(0);
    }
    close(fds[1]);
    int32_t got = 0, last = -1;
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GE(last, 0);

    SavedState s(dir.path);
    ASSERT_TRUE(s.durable());
    EXPECT_EQ(s.getInt("before"), 1);
    for (int32_t i = 0; i <= last; ++i) EXPECT_TRUE(s.hasKey("big" + std::to_string(i))) << i;
    EXPECT_FALSE(s.hasKey("big" + std::to_string(last + 1)));
    EXPECT_FALSE(s.hasKey("after"));
}

// A saved game written by this code, as bytes.
std::string validSaveBytes() {
    TempDir dir;
    {
        SavedState s(dir.path);
        s.setInt("TotalCash", 900);
        s.setString("LastRewardTime", "now");
    }
    return readBytes(dir.path / "savegame.db");
}

TEST(SavedStateRecovery, UnusableFileIsMovedAsideAndPlayStartsFresh) {
    const auto valid = validSaveBytes();
    ASSERT_GE(valid.size(), 8192u);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;  // part of the log line
    };
    const std::vector<Case> cases = {
        {"garbage bytes", [](const fs::path& f) { writeBytes(f, std::string(5000, '\x5a')); },
         "file is not a database"},
        {"header cut short", [&](const fs::path& f) { writeBytes(f, valid.substr(0, 40)); }, "malformed"},
        {"pages missing", [&](const fs::path& f) { writeBytes(f, valid.substr(0, 4096)); }, "malformed"},
        {"another program's database",
         [](const fs::path& f) {
             sql(f, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1)");
         },
         "not a Curbside saved game file"},
        {"a newer format",
         [&](const fs::path& f) {
             writeBytes(f, valid);
             sql(f, "PRAGMA user_version = 2");
         },
         "unknown format version 2"},
        {"a value of the wrong kind",
         [&](const fs::path& f) {
             writeBytes(f, valid);
             sql(f, "PRAGMA ignore_check_constraints = 1; UPDATE kv SET value = 'x' WHERE key = 'TotalCash'");
         },
         "CHECK constraint failed"},
        {"a directory", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path / "savegame.db";
        c.make(file);
        const bool wasDir = fs::is_directory(file);
        const auto before = wasDir ? std::string() : readBytes(file);
        // A stray log of the broken file must go with it, or it would be replayed into the new one.
        writeBytes(dir.path / "savegame.db-wal", "stale");

        Log::clearCaptured();
        {
            SavedState s(dir.path);
            EXPECT_TRUE(s.durable());
            EXPECT_TRUE(s.values().empty());
            EXPECT_EQ(s.file(), file);
            s.setInt("TotalCash", 10);
        }
        // The file, its -wal, and the -shm that the failed open may have made.
        const auto aside = filesStartingWith(dir.path, "savegame.db.corrupt-");
        ASSERT_GE(aside.size(), 2u);
        ASSERT_LE(aside.size(), 3u);
        EXPECT_EQ(aside.back(), aside[0] + "-wal");
        EXPECT_EQ(readBytes(dir.path / aside.back()), "stale");
        if (wasDir)
            EXPECT_TRUE(fs::is_directory(dir.path / aside[0] / "inside"));
        else
            EXPECT_EQ(readBytes(dir.path / aside[0]), before);
        EXPECT_TRUE(logMentions(file.string(), c.reason));
        EXPECT_TRUE(logMentions("moved it to " + (dir.path / aside[0]).string(), "started a new one"));

        SavedState reopened(dir.path);
        EXPECT_EQ(reopened.getInt("TotalCash"), 10);
        EXPECT_EQ(reopened.values().size(), 1u);
    }
}

TEST(SavedStateRecovery, FileHeldByAnotherProgramIsLeftAlone) {
    TempDir dir;
    const auto file = dir.path / "savegame.db";
    writeBytes(file, validSaveBytes());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);

    Log::clearCaptured();
    {
        SavedState s(dir.path);
        EXPECT_FALSE(s.durable());
        s.setInt("TotalCash", 1);
        EXPECT_EQ(s.getInt("TotalCash"), 1);
    }
    EXPECT_TRUE(logMentions(file.string(), "going on without saving"));
    EXPECT_TRUE(filesStartingWith(dir.path, "savegame.db.corrupt").empty());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    SavedState s(dir.path);
    EXPECT_EQ(s.getInt("TotalCash"), 900);
}

TEST(SavedStateRecovery, UnwritableDirectoryRunsInMemory) {
    TempDir dir;
    // A file where the data directory should be: nothing can be created below it.
    writeBytes(dir.path / "data", "not a directory");
    Log::clearCaptured();
    SavedState s(dir.path / "data");
    EXPECT_FALSE(s.durable());
    EXPECT_TRUE(s.file().empty());
    s.setFloat("Volume", 0.5f);
    EXPECT_EQ(s.getFloat("Volume"), 0.5f);
    EXPECT_TRUE(logMentions((dir.path / "data").string(), "will not be saved"));
}

}  // namespace
}  // namespace cs

namespace cs::test {

TEST(SavedStateCounters, AddSaturatesInsteadOfWrapping) {
    SavedState s;
    const std::tuple<int32_t, int64_t, int32_t> cases[] = {
        {0, 200, 200},
        {INT32_MAX - 5, 200, INT32_MAX},
        {INT32_MIN + 5, -200, INT32_MIN},
        {INT32_MIN, INT64_MAX, INT32_MAX},
        {-10, 3, -7},
    };
    for (auto [start, amount, expected] : cases) {
        s.setInt("TotalCash", start);
        EXPECT_EQ(s.addInt("TotalCash", amount), expected) << start << " + " << amount;
        EXPECT_EQ(s.getInt("TotalCash"), expected);
    }
    EXPECT_EQ(s.addInt("never written", 1), 1);
}

}  // namespace cs::test
