#include "support/temp_dir.h"
#include "support/sqlite_file_check.h"
#include "engine/saved_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "engine/saved_state_format.h"
#include "engine/sqlite_file.h"

namespace fs = std::filesystem;

namespace cs {
namespace {

using test::TempDir;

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

// A new file is set up in two steps: the switch to the log (the header alone) and one
// transaction with the table. A game killed between them leaves a file that reads as new.
TEST(SavedState, AFileKilledBetweenItsTwoSetUpStepsIsSetUpAsNew) {
    TempDir dir;
    sql(dir.path / SavedState::kFileName, "PRAGMA journal_mode=MEMORY; PRAGMA journal_mode=WAL");
    Log::clearCaptured();
    {
        SavedState s(dir.path);
        ASSERT_TRUE(s.durable());
        s.setInt("TotalCash", 40);
    }
    EXPECT_EQ(SavedState(dir.path).getInt("TotalCash"), 40);
    EXPECT_TRUE(filesStartingWith(dir.path, "savegame.db.corrupt").empty());
    EXPECT_TRUE(Log::captured().empty());
}

// A new file is written whole from bytes made when the game was built: it is the file its
// statements set up (schema, id, version, the log on, sound pages) and takes writes. Where those
// bytes cannot be put in place (here a folder holds the name they are written under first), the
// statements set it up as before.
TEST(SavedState, ANewFileIsTheOneItsStatementsSetUpWrittenWholeOrNot) {
    for (const bool blocked : {false, true}) {
        TempDir dir;
        if (blocked) fs::create_directory(dir.path / (std::string(SavedState::kFileName) + ".new"));
        Log::clearCaptured();
        {
            SavedState s(dir.path);
            ASSERT_TRUE(s.durable()) << blocked;
            s.setInt("TotalCash", 40);
        }
        const auto file = dir.path / SavedState::kFileName;
        EXPECT_EQ(SavedState(dir.path).getInt("TotalCash"), 40) << blocked;
        EXPECT_EQ(test::describeFile(file), test::describeSetUpFile(dir.path, saved_game::kFormat)) << blocked;
        EXPECT_TRUE(Log::captured().empty()) << blocked;
    }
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
// from a file whose writer was killed. A scratch file (never synced) keeps them just the same.
class KillNine : public ::testing::TestWithParam<bool> {};

TEST_P(KillNine, LosesNoWriteThatReturned) {
    const bool scratch = GetParam();
    TempDir dir;
    int32_t next = 0;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SavedState s(dir.path, scratch);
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

INSTANTIATE_TEST_SUITE_P(SavedStateDurability, KillNine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scratch" : "Synced"; });

// Runs body in a forked child (for limits and identities the test process must keep); the
// child's failures are printed there and fail the test here.
void inChild(const std::function<void()>& body) {
    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended with " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Drops root in a child, so that permissions apply as they do to a player.
void dropRoot() {
    if (getuid() == 0) {
        ASSERT_EQ(setresuid(65534, 65534, 65534), 0);
    }
}

void waitForRetry() { usleep(2'100'000); }

// A full disk, seen through the file size limit: the writes that fail stand in memory and the
// player is told; once there is room, the next try carries every pending change, grouped ones
// whole.
TEST(SavedStateDurability, FailedWritesStandInMemoryAndAreSavedOnceThereIsRoom) {
    TempDir dir;
    inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        SavedState s(dir.path);
        s.setInt("TotalCash", 1000);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t was = limit.rlim_cur;
        limit.rlim_cur = 256 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Log::clearCaptured();
        const std::string big(8 * 1024, 'x');
        int i = 0;
        for (; i < 200 && s.problem().empty(); ++i) s.setString("big" + std::to_string(i), big);
        ASSERT_FALSE(s.problem().empty()) << "the limit never hit";
        EXPECT_FALSE(s.durable());
        EXPECT_EQ(s.problem().rfind("Progress is not being saved: ", 0), 0u) << s.problem();
        EXPECT_TRUE(logMentions("failed a write", "retried"));
        // Coins paid for a truck while the disk is full: both stand in memory.
        s.together([&] {
            s.addInt("TotalCash", -250);
            s.setInt("BuyItem2", 1);
        });
        EXPECT_EQ(s.getInt("TotalCash"), 750);
        {
            // Reading the file as it stands: neither part of the purchase is there.
            SavedState other(dir.path);
            EXPECT_EQ(other.getInt("TotalCash"), 1000);
            EXPECT_FALSE(other.hasKey("BuyItem2"));
        }
        limit.rlim_cur = was;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        waitForRetry();
        s.retryIfDue();
        EXPECT_TRUE(s.durable());
        EXPECT_TRUE(s.problem().empty());
        EXPECT_TRUE(logMentions("takes writes again", "pending"));
        SavedState reread(dir.path);
        EXPECT_EQ(reread.getInt("TotalCash"), 750);
        EXPECT_EQ(reread.getInt("BuyItem2"), 1);
        for (int k = 0; k < i; ++k) EXPECT_EQ(reread.getString("big" + std::to_string(k)), big) << k;
    });
}

// A lock held by another program: writes wait a moment, then stand in memory and are retried.
TEST(SavedStateDurability, WritesBlockedByAForeignLockAreSavedOnceItIsReleased) {
    TempDir dir;
    const auto file = dir.path / "savegame.db";
    { SavedState s(dir.path); s.setInt("TotalCash", 1000); }
    SavedState s(dir.path);
    ASSERT_TRUE(s.durable());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.setInt("TotalCash", 1250);
    EXPECT_EQ(s.getInt("TotalCash"), 1250);
    EXPECT_NE(s.problem().find("locked"), std::string::npos) << s.problem();
    s.setInt("HighestLevel", 3);  // while failing: pending, not tried at once
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    waitForRetry();
    s.retryIfDue();
    EXPECT_TRUE(s.durable());
    EXPECT_TRUE(s.problem().empty());
    SavedState reread(dir.path);
    EXPECT_EQ(reread.getInt("TotalCash"), 1250);
    EXPECT_EQ(reread.getInt("HighestLevel"), 3);
}

// A saved game written by this code, as bytes.
std::string validSaveBytes() {
    TempDir dir;
    {
        SavedState s(dir.path);
        s.setInt("TotalCash", 1000);
        s.setInt("HighestLevel", 9);
        for (int i = 0; i < 300; ++i) s.setString("filler" + std::to_string(i), std::string(100, 'f'));
        s.setString("LastRewardTime", "now");
    }
    return readBytes(dir.path / "savegame.db");
}

// Only damage SQLite itself reports replaces the file: a copy exactly as it was goes aside and
// whatever rows still read are carried into the new one.
TEST(SavedStateRecovery, DamagedFileIsCopiedAsideAndItsReadableRowsCarriedOver) {
    const auto valid = validSaveBytes();
    ASSERT_GE(valid.size(), 16384u);
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* reason;  // part of the log line
        bool progressKept;   // the four progress rows still read
    };
    const std::vector<Case> cases = {
        {"garbage bytes", [] { return std::string(5000, '\x5a'); }, "file is not a database", false},
        {"header cut short", [&] { return valid.substr(0, 40); }, "", false},
        {"random bytes over the last page",
         [&] {
             std::string b = valid;
             std::mt19937 rng(7);
             for (std::size_t i = b.size() - 4096; i < b.size(); ++i) b[i] = static_cast<char>(rng());
             return b;
         },
         "", true},
        // The table's own CREATE text damaged: SQLite refuses the table until told to take the
        // schema as written, and the rows behind it are intact.
        {"a damaged schema text",
         [&] {
             std::string b = valid;
             const auto at = b.find("2147483648");
             if (at != std::string::npos) b[at] = 'C';
             return b;
         },
         "malformed database schema", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path / "savegame.db";
        const auto before = c.bytes();
        writeBytes(file, before);
        Log::clearCaptured();
        {
            SavedState s(dir.path);
            EXPECT_TRUE(s.durable());
            EXPECT_TRUE(s.problem().empty());
            EXPECT_EQ(s.file(), file);
            if (c.progressKept) {
                EXPECT_EQ(s.getInt("TotalCash"), 1000);
                EXPECT_EQ(s.getInt("HighestLevel"), 9);
                EXPECT_EQ(s.getString("LastRewardTime"), "now");
            }
            s.setInt("Sound", 1);
        }
        // The file, and its -wal when it had one.
        const auto aside = filesStartingWith(dir.path, "savegame.db.corrupt-");
        ASSERT_GE(aside.size(), 1u);
        ASSERT_LE(aside.size(), 2u);
        EXPECT_EQ(readBytes(dir.path / aside[0]), before);
        EXPECT_TRUE(logMentions(file.string(), c.reason));
        EXPECT_TRUE(logMentions("copied it to " + (dir.path / aside[0]).string(), "readable rows into a new one"));

        SavedState reopened(dir.path);
        EXPECT_EQ(reopened.getInt("Sound"), 1);
        if (c.progressKept) {
            EXPECT_EQ(reopened.getInt("TotalCash"), 1000);
        }
        EXPECT_EQ(filesStartingWith(dir.path, "savegame.db.corrupt-"), aside);
    }
}

// A row SQLite reads but our table's rules refuse costs that row alone.
TEST(SavedStateRecovery, BadRowIsSkippedWithOneLogLine) {
    TempDir dir;
    const auto file = dir.path / "savegame.db";
    writeBytes(file, validSaveBytes());
    sql(file, "PRAGMA ignore_check_constraints = 1; UPDATE kv SET value = 'x' WHERE key = 'TotalCash'");
    Log::clearCaptured();
    SavedState s(dir.path);
    EXPECT_TRUE(s.durable());
    EXPECT_FALSE(s.hasKey("TotalCash"));
    EXPECT_EQ(s.getInt("HighestLevel"), 9);
    EXPECT_EQ(s.values().size(), 302u);
    int lines = 0;
    for (const auto& l : Log::captured()) lines += l.find("TotalCash") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(filesStartingWith(dir.path, "savegame.db.").empty());
    s.setInt("TotalCash", 5);
    EXPECT_EQ(SavedState(dir.path).getInt("TotalCash"), 5);
}

// Trouble around the file is not the file's fault: it stays where it is, untouched, is read
// when it can be, and the player is told that progress is not being saved.
TEST(SavedStateRecovery, TroubleAroundTheFileLeavesItInPlace) {
    const auto valid = validSaveBytes();
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // runs as root
        std::function<void()> asPlayer;                 // in the child, before opening
        bool readable;                                  // its rows still load
        const char* says;                               // in problem()
    };
    auto chmodFile = [](mode_t m) { return [m](const fs::path& d) { chmod((d / "savegame.db").c_str(), m); }; };
    const std::vector<Case> cases = {
        {"no permission to write", chmodFile(0444), dropRoot, true, "read-only"},
        {"no permission to read", chmodFile(0000), dropRoot, false, ""},
        {"read-only folder", [](const fs::path& d) { chmod(d.c_str(), 0555); }, dropRoot, true, ""},
        {"out of file handles", [](const fs::path&) {},
         [] {
             rlimit l{};
             getrlimit(RLIMIT_NOFILE, &l);
             l.rlim_cur = 64;
             ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &l), 0);
             while (dup(0) >= 0) {
             }
         },
         false, ""},
        {"a newer format", [](const fs::path& d) { sql(d / "savegame.db", "PRAGMA user_version = 2"); }, [] {},
         true, "newer version"},
        {"another program's database",
         [](const fs::path& d) {
             fs::remove(d / "savegame.db");
             sql(d / "savegame.db", "CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('a')");
         },
         [] {}, false, "not a Curbside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime needs handles of its own (its pointer checks probe memory
        // through a pipe): with none left it reports faults that are not there. The optimised
        // build runs this case.
        if (std::string_view(c.name) == "out of file handles") continue;
#endif
        TempDir dir;
        chmod(dir.path.c_str(), 0755);
        const auto file = dir.path / "savegame.db";
        writeBytes(file, valid);
        c.make(dir.path);
        const auto before = readBytes(file);
        inChild([&] {
            c.asPlayer();
            Log::clearCaptured();
            SavedState s(dir.path);
            EXPECT_FALSE(s.durable());
            EXPECT_NE(s.problem().find("Progress is not being saved"), std::string::npos) << s.problem();
            EXPECT_NE(s.problem().find(c.says), std::string::npos) << s.problem();
            EXPECT_TRUE(logMentions(file.string(), "progress is not being saved"));
            EXPECT_EQ(s.getInt("TotalCash"), c.readable ? 1000 : 0);
            EXPECT_EQ(s.getInt("HighestLevel"), c.readable ? 9 : 0);
            s.addInt("TotalCash", 250);
            EXPECT_EQ(s.getInt("TotalCash"), c.readable ? 1250 : 250);
        });
        chmod(dir.path.c_str(), 0755);
        chmod(file.c_str(), 0644);
        EXPECT_EQ(readBytes(file), before);
        EXPECT_TRUE(filesStartingWith(dir.path, "savegame.db.").empty());
        if (std::string(c.name) != "another program's database") {
            SavedState s(dir.path);
            EXPECT_EQ(s.getInt("TotalCash"), 1000);
        }
    }
}

TEST(SavedStateRecovery, AFolderInPlaceOfTheFileIsLeftAlone) {
    TempDir dir;
    fs::create_directories(dir.path / "savegame.db" / "inside");
    Log::clearCaptured();
    SavedState s(dir.path);
    EXPECT_FALSE(s.durable());
    EXPECT_NE(s.problem().find("a folder is in its place"), std::string::npos);
    s.setFloat("Volume", 0.5f);
    EXPECT_EQ(s.getFloat("Volume"), 0.5f);
    EXPECT_TRUE(fs::is_directory(dir.path / "savegame.db" / "inside"));
}

TEST(SavedStateRecovery, UncreatableDataFolderRunsInMemory) {
    TempDir dir;
    // A file where the data directory should be: nothing can be created below it.
    writeBytes(dir.path / "data", "not a directory");
    Log::clearCaptured();
    SavedState s(dir.path / "data");
    EXPECT_FALSE(s.durable());
    EXPECT_TRUE(s.file().empty());
    EXPECT_FALSE(s.problem().empty());
    s.setFloat("Volume", 0.5f);
    EXPECT_EQ(s.getFloat("Volume"), 0.5f);
    EXPECT_TRUE(logMentions((dir.path / "data").string(), "progress is not being saved"));
}

// A scene load folds the log into the file; what was written reads back after a kill either way.
TEST(SavedStateDurability, CheckpointKeepsEveryWrite) {
    TempDir dir;
    inChild([&] {
        SavedState s(dir.path);
        for (int i = 0; i < 50; ++i) s.setInt("k" + std::to_string(i), i);
        s.checkpoint();
        // The main file alone (its log ignored) now holds them.
        sqlite3* direct = nullptr;
        const std::string uri = "file:" + (dir.path / "savegame.db").string() + "?immutable=1";
        ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &direct, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(direct, "SELECT count(*) FROM kv", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 50);
        sqlite3_finalize(st);
        sqlite3_close(direct);
        for (int i = 50; i < 100; ++i) s.setInt("k" + std::to_string(i), i);
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);  // no close: as if killed
    });
    SavedState s(dir.path);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(s.getInt("k" + std::to_string(i), -1), i);
}

TEST(SavedStateDurability, AGroupReachesTheFileWholeOrNotAtAll) {
    TempDir dir;
    { SavedState s(dir.path); s.setInt("TotalCash", 1000); }
    // Killed before each statement of the group in turn (BEGIN, the writes, COMMIT), then not at all.
    int killed = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            sqlite::armCrashPoint(at);
            SavedState s(dir.path);
            s.together([&] {
                s.addInt("TotalCash", -250);
                s.setInt("BuyItem2", 1);
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        SavedState s(dir.path);
        const bool bought = s.getInt("BuyItem2") == 1;
        EXPECT_EQ(s.getInt("TotalCash"), bought ? 750 : 1000);
        if (WEXITSTATUS(status) == 0) {
            EXPECT_TRUE(bought);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 86);
        EXPECT_FALSE(bought);
        ++killed;
    }
    EXPECT_EQ(killed, 4);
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
