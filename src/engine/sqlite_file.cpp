#include "engine/sqlite_file.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace cs::sqlite {

std::string lastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

namespace {

struct Failure {
    std::string why;
    // The file itself is unusable (as opposed to the directory, or another process holding it).
    bool fileAtFault;
};

bool transient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_INTERRUPT;
}

// Runs a statement that yields at most one row and reads its first column as an integer.
int queryInt(sqlite3* db, const char* sql, int64_t& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// "" when the quick check passes, else its first complaint.
std::string quickCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    std::string result;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        result = text ? reinterpret_cast<const char*>(text) : "no result";
        if (result == "ok") result.clear();
    } else {
        result = lastError(db);
    }
    sqlite3_finalize(st);
    return result;
}

std::optional<Failure> tryOpen(const fs::path& file, const Format& format, const Loader& load, sqlite3*& db) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) return Failure{"not a regular file", true};
    // Whatever fails on a file that was there is the file's fault; on a new one, the directory's.
    auto fail = [&](int rc, std::string why) { return Failure{std::move(why), existed && !transient(rc)}; };

    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, lastError(db));
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game checkpointing must not read as a broken file.
    sqlite3_busy_timeout(db, 1000);

    int64_t tables = 0, appId = 0, version = 0;
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version)) != SQLITE_OK)
        return fail(rc, lastError(db));
    const bool fresh = tables == 0 && appId == 0;
    if (!fresh && appId != format.appId) return Failure{"not a Curbside " + std::string(format.what) + " file", true};
    if (!fresh && version != format.version) return Failure{"unknown format version " + std::to_string(version), true};

    if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return fail(rc, lastError(db));
    if (fresh) {
        const std::string setUp = std::string("BEGIN; ") + format.schema +
                                  "; PRAGMA application_id=" + std::to_string(format.appId) +
                                  "; PRAGMA user_version=" + std::to_string(format.version) + "; COMMIT";
        if ((rc = sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc, lastError(db));
    } else if (auto why = quickCheck(db); !why.empty()) {
        return Failure{why, true};
    }
    if (load) {
        if (auto why = load(db); !why.empty()) return Failure{why, true};
    }
    return std::nullopt;
}

// Renames file (and its -wal and -shm) to <file>.corrupt-<unix time>; returns the new name, or
// "" and why not. A stale -wal left behind would be replayed into the new file, so it must go too.
std::string moveAside(const fs::path& file, std::string& error) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::error_code ec;
    fs::path aside = file.string() + ".corrupt-" + std::to_string(now);
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = file.string() + ".corrupt-" + std::to_string(now) + "-" + std::to_string(n);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = file.string() + suffix;
        if (*suffix && !fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside.string() + suffix, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    return aside.string();
}

// Closes a file that failed to open without checkpointing: the move aside keeps it as it was.
void discard(sqlite3*& db) {
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
}

}  // namespace

sqlite3* open(const fs::path& file, const Format& format, const Loader& load) {
    sqlite3* db = nullptr;
    auto failure = tryOpen(file, format, load, db);
    if (!failure) return db;
    discard(db);
    if (!failure->fileAtFault) {
        log().error("cannot open the {} {} ({}); going on without saving it", format.what, file.string(), failure->why);
        return nullptr;
    }
    std::string moveError;
    const auto aside = moveAside(file, moveError);
    if (aside.empty()) {
        log().error("the {} {} is unusable ({}) and cannot be moved aside ({}); going on without saving it",
                    format.what, file.string(), failure->why, moveError);
        return nullptr;
    }
    log().error("the {} {} is unusable ({}); moved it to {} and started a new one", format.what, file.string(),
                failure->why, aside);
    failure = tryOpen(file, format, load, db);
    if (!failure) return db;
    discard(db);
    log().error("cannot create the {} {} ({}); going on without saving it", format.what, file.string(), failure->why);
    return nullptr;
}

}  // namespace cs::sqlite
