/*
 * Appends every event to the in-memory list and, while the outbox is open, inserts it there
 * through one prepared statement. A non-null db_ means the outbox takes events, and insert_ is
 * then ready too. If opening, preparing or storing fails, db_ ends up null and the service goes on
 * in memory, with no second try because opened_ stays true.
 */
#include "services/local_analytics.h"

#include <sqlite3.h>

#include <chrono>

#include "engine/log.h"
#include "engine/sqlite_file.h"
#include "services/analytics_outbox_format.h"

namespace cs {

namespace {

constexpr unsigned char kFreshFile[] = {
#include "analytics_outbox_fresh_file.inc"
};
constexpr sqlite::Format kFormat{analytics_outbox::kFormat.what, analytics_outbox::kFormat.appId,
                                 analytics_outbox::kFormat.version, analytics_outbox::kFormat.schema, kFreshFile};

}  // namespace

// opened_ starts false here, against the header's default of true, so that logEvent can open a
// scratch outbox later.
LocalAnalytics::LocalAnalytics(const std::filesystem::path& dir, bool scratch)
    : dir_(dir), opened_(false), sync_(scratch ? sqlite::Sync::Scratch : sqlite::Sync::Normal) {
    // A scratch folder, made for this run, holds nothing from before: its outbox is made when
    // the first event comes, and a run that logs none makes none.
    if (!scratch) openOutbox();
}

void LocalAnalytics::openOutbox() {
    opened_ = true;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        log().error("cannot create the data directory {} ({}); analytics events stay in memory", dir_.string(),
                    ec.message());
        return;
    }
    db_ = sqlite::open(dir_ / kFileName, kFormat, {}, sync_);
    if (db_ && sqlite3_prepare_v3(db_, "INSERT INTO events(time_ms, name, params) VALUES(?1, ?2, ?3)", -1,
                                  SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
        log().error("the analytics outbox cannot take events ({}); they stay in memory", sqlite::lastError(db_));
        close();
    }
    if (db_) sqlite::countLogFrames(db_, &logFrames_);
}

LocalAnalytics::~LocalAnalytics() { close(); }

void LocalAnalytics::logEvent(const std::string& name, const AnalyticsParams& params) {
    events_.push_back({name, params});
    if (!opened_) openOutbox();
    if (!db_) return;
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Text from outside may not be valid UTF-8; it must not stop the event.
    const auto json = toJson(params).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    sqlite3_bind_int64(insert_, 1, now);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so name and json must
    // outlive the step; the bindings are cleared before either goes away.
    sqlite3_bind_text(insert_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (rc != SQLITE_DONE) {
        log().error("the analytics outbox failed to store '{}' ({}); events stay in memory from now on", name,
                    sqlite::lastError(db_));
        close();
        return;
    }
    if (logFrames_ >= kFoldLogAfterFrames) sqlite::foldLog(db_, &logFrames_);
}

// Finalizes the statement first, since one left open would keep SQLite from fully closing the
// connection. The pointers are nulled because the destructor calls this again after a failed
// insert, and finalizing null does nothing.
void LocalAnalytics::close() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite::close(db_, sync_);
    db_ = nullptr;
}

}  // namespace cs
