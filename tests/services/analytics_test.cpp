/*
 * Runs the SQLite-backed event logger on real temporary folders and checks both its in-memory list
 * and what reached the disk. A test logs events, then reads analytics.db back through outbox(),
 * which opens its own read-only connection and so doesn't rely on the logger's view of the file.
 * Where a test puts the logger in inner braces, they end its life before the file is read or a
 * second logger opens it. The last test covers the recorder that only keeps events in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "support/sqlite_file_check.h"
#include "support/temp_dir.h"
#include "engine/log.h"
#include "services/analytics_outbox_format.h"
#include "services/local_analytics.h"
#include "services/recording_analytics.h"

namespace fs = std::filesystem;

namespace cs {
namespace {

using test::TempDir;

struct Row {
    int64_t timeMs;
    std::string name;
    std::string params;
};

// Rows come back in id order, so an index follows the order of logging. The checks here are EXPECT
// and not ASSERT because gtest's ASSERT macros need a function that returns void.
std::vector<Row> outbox(const fs::path& file) {
    sqlite3* db = nullptr;
    std::vector<Row> rows;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT time_ms, name, params FROM events ORDER BY id", -1, &st, nullptr),
              SQLITE_OK);
    // The loop ends on an error just as on the last row, so callers assert the row count before
    // they index. The text pointers last only until the next step; storing them as std::string
    // copies them in time.
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 2))});
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(LocalAnalytics, EventsReachTheOutboxAndTheList) {
    TempDir dir;
    // Text, a fraction and an integer, then a key that needs JSON escaping and a value that would
    // end an SQL string literal if it were pasted into the statement.
    const AnalyticsParams impression = {{"ad_platform", "local"},
                                        {"value", 0.0125},
                                        {"count", int64_t{3}},
                                        {"quote's \"name\"", "'); DROP TABLE events; --"}};
    // Taken before the first logger and again after the second, so the two times bracket each
    // row's time_ms.
    const auto before = nowMs();
    {
        LocalAnalytics a(dir.path);
        ASSERT_TRUE(a.durable());
        a.logEvent("main_menu_play");
        a.logEvent("ad_impression", impression);
        const std::vector<AnalyticsEvent> expected = {{"main_menu_play", {}}, {"ad_impression", impression}};
        EXPECT_EQ(a.events(), expected);
    }
    {
        // A later run adds to the same outbox.
        LocalAnalytics a(dir.path);
        a.logEvent("pause_resume");
        // The list holds this logger's own events, one here, while the file goes on to hold three.
        EXPECT_EQ(a.events().size(), 1u);
    }
    const auto after = nowMs();
    const auto rows = outbox(dir.path / "analytics.db");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "main_menu_play");
    EXPECT_EQ(rows[0].params, "{}");
    EXPECT_EQ(rows[1].name, "ad_impression");
    // Parameters keep the order they were given in (sorted, count would come before value), and
    // only the double quotes are escaped.
    EXPECT_EQ(rows[1].params,
              R"({"ad_platform":"local","value":0.0125,"count":3,"quote's \"name\"":"'); DROP TABLE events; --"})");
    EXPECT_EQ(rows[2].name, "pause_resume");
    for (const auto& r : rows) {
        EXPECT_GE(r.timeMs, before);
        EXPECT_LE(r.timeMs, after);
    }
}

TEST(LocalAnalytics, ALongSessionKeepsTheOutboxLogSmallAndLosesNoEvent) {
    TempDir dir;
    constexpr int kEvents = 4000;  // several times what the log may hold before it is folded in
    {
        LocalAnalytics a(dir.path);
        ASSERT_TRUE(a.durable());
        for (int i = 0; i < kEvents; ++i) a.logEvent("level_start", {{"level", int64_t{i}}});
        // Measured while the logger is open, because SQLite normally folds in and deletes the -wal
        // file when the last connection closes. The 32 in the bound below is that file's own
        // header.
        const auto log = dir.path / "analytics.db-wal";
        ASSERT_TRUE(fs::exists(log));
        // A page of the log is its 4 KiB and a 24-byte frame header; a few pages of slack.
        EXPECT_LE(fs::file_size(log), (LocalAnalytics::kFoldLogAfterFrames + 8) * (4096 + 24) + 32);
    }
    const auto rows = outbox(dir.path / "analytics.db");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEvents));
    // Levels run from 0 to 3999, so the count and the last row together show that the tail of the
    // session arrived too.
    EXPECT_EQ(rows.back().params, R"({"level":3999})");
}

TEST(LocalAnalytics, TextThatIsNotUtf8IsStoredReplaced) {
    TempDir dir;
    LocalAnalytics a(dir.path);
    // The byte 0xff never occurs in UTF-8; it is stored as U+FFFD, the bytes EF BF BD. The space
    // after each escape also ends it, since a following b would be read as another hex digit.
    a.logEvent("ad_impression", {{"network", std::string("bad \xff byte")}});
    EXPECT_TRUE(a.durable());
    const auto rows = outbox(dir.path / "analytics.db");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].params, "{\"network\":\"bad \xEF\xBF\xBD byte\"}");
}

// A new outbox is written whole from bytes made when the game was built: the file its
// statements set up, taking events.
TEST(LocalAnalytics, ANewOutboxIsTheOneItsStatementsSetUp) {
    TempDir dir;
    {
        LocalAnalytics a(dir.path);
        EXPECT_TRUE(a.durable());
        a.logEvent("main_menu_play");
    }
    EXPECT_EQ(outbox(dir.path / "analytics.db").size(), 1u);
    EXPECT_EQ(test::describeFile(dir.path / "analytics.db"),
              test::describeSetUpFile(dir.path, analytics_outbox::kFormat));
}

// A scratch folder's outbox is made at the first event: a run that logs none makes no file, and
// the events of one that does reach it as in any folder.
TEST(LocalAnalytics, AScratchOutboxIsMadeAtTheFirstEvent) {
    TempDir dir;
    {
        LocalAnalytics a(dir.path, true);
        EXPECT_FALSE(fs::exists(dir.path / "analytics.db"));
        a.logEvent("main_menu_play");
        EXPECT_TRUE(a.durable());
        a.logEvent("level_start", {{"level", int64_t{2}}});
        EXPECT_EQ(a.events().size(), 2u);
    }
    const auto rows = outbox(dir.path / "analytics.db");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "main_menu_play");
    EXPECT_EQ(rows[1].params, R"({"level":2})");
}

TEST(LocalAnalytics, DamagedOutboxIsCopiedAsideAndReplaced) {
    TempDir dir;
    // A SQLite file starts with a fixed header text, so 3000 bytes of 0x01 can't pass for one. The
    // temporary stream closes at the end of the statement, which puts the bytes on disk before the
    // logger opens the file.
    std::ofstream(dir.path / "analytics.db", std::ios::binary) << std::string(3000, '\x01');
    // Emptied first so that the line found below can only come from this logger.
    Log::clearCaptured();
    {
        LocalAnalytics a(dir.path);
        EXPECT_TRUE(a.durable());
        a.logEvent("main_menu_setting");
    }
    EXPECT_EQ(outbox(dir.path / "analytics.db").size(), 1u);
    bool moved = false;
    for (const auto& e : fs::directory_iterator(dir.path))
        moved |= e.path().filename().string().rfind("analytics.db.corrupt-", 0) == 0;
    EXPECT_TRUE(moved);
    bool logged = false;
    for (const auto& line : Log::captured())
        logged |= line.find("analytics outbox") != std::string::npos && line.find("copied it to") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(LocalAnalytics, WithoutADirectoryEventsStayInMemory) {
    TempDir dir;
    // A plain file stands where the folder should be, so no database can be made inside it.
    std::ofstream(dir.path / "data") << "a file, not a directory";
    LocalAnalytics a(dir.path / "data");
    EXPECT_FALSE(a.durable());
    a.logEvent("main_menu_exit");
    ASSERT_EQ(a.events().size(), 1u);
    EXPECT_EQ(a.events()[0].name, "main_menu_exit");
}

TEST(RecordingAnalytics, KeepsEventsInOrder) {
    RecordingAnalytics a;
    AnalyticsService& service = a;
    service.logEvent("gameplay_home");
    service.logEvent("ad_impression", {{"currency", "USD"}});
    EXPECT_EQ(a.names(), (std::vector<std::string>{"gameplay_home", "ad_impression"}));
    EXPECT_EQ(a.events[1].params, (AnalyticsParams{{"currency", "USD"}}));
}

}  // namespace
}  // namespace cs
