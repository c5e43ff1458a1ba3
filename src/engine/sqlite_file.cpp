#include "engine/sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace cs::sqlite {

namespace {
int storeFrames(void* frames, sqlite3*, const char*, int n) {
    *static_cast<int*>(frames) = n;
    return SQLITE_OK;
}
}  // namespace

void countLogFrames(sqlite3* db, int* frames) { sqlite3_wal_hook(db, storeFrames, frames); }

bool foldLog(sqlite3* db, int* frames) {
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) != SQLITE_OK) return false;
    *frames = 0;
    return true;
}

std::string lastError(sqlite3* db) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    return msg;
}

std::string describe(int rc, sqlite3* db) {
    switch (db ? sqlite3_system_errno(db) : 0) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EFBIG: return "the file size limit is reached";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "no permission to write it";
        case EMFILE:
        case ENFILE: return "too many files are open";
        default: break;
    }
    switch (rc & 0xff) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY: return "it is read-only";
        case SQLITE_PERM: return "no permission to write it";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program holds it locked";
        case SQLITE_NOMEM: return "out of memory";
        case SQLITE_IOERR: return "the disk refused a write (" + lastError(db) + ")";
        default: return lastError(db);
    }
}

namespace {
long crashTarget = -1;  // -1: not read yet
long crashCount = 0;
}  // namespace

void armCrashPoint(long n) {
    crashTarget = n;
    crashCount = 0;
}

void crashPoint() {
    if (crashTarget < 0) {
        const char* v = std::getenv("CURBSIDE_CRASH_AT_WRITE");
        crashTarget = v ? std::max(0L, std::strtol(v, nullptr, 10)) : 0;
    }
    if (crashTarget > 0 && ++crashCount == crashTarget) _exit(86);
}

namespace {

bool damaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// A complaint of the quick check about one row's value: the row is skipped when read, the
// file's pages are sound.
bool rowComplaint(const std::string& line) {
    return line.rfind("CHECK constraint failed", 0) == 0 || line.rfind("NULL value in", 0) == 0 ||
           line.rfind("NOT NULL constraint failed", 0) == 0 || line.rfind("non-", 0) == 0;
}

// The first complaint of the quick check about the file's pages, or "" when they are sound;
// rc is the check's own error, if it could not run.
std::string pageDamage(sqlite3* db, int& rc) {
    sqlite3_stmt* st = nullptr;
    std::string result;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(100)", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        std::string line = text ? reinterpret_cast<const char*>(text) : "no result";
        if (line != "ok" && !rowComplaint(line) && result.empty()) {
            std::replace(line.begin(), line.end(), '\n', ' ');
            result = line;
        }
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
    return result;
}

// Closes without checkpointing: a file that failed to open stays as it was.
void discard(sqlite3*& db) {
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
}

enum class Verdict { Fine, Damaged, Surroundings, Foreign, OtherVersion };

struct Attempt {
    Verdict verdict = Verdict::Fine;
    int rc = SQLITE_OK;
    std::string why;
};

// Checks the header of an opened file: ours, theirs, or fresh.
Attempt probe(sqlite3* db, const Format& format, bool& fresh) {
    int64_t tables = 0, appId = 0, version = 0;
    int rc;
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version)) != SQLITE_OK)
        return {damaged(rc) ? Verdict::Damaged : Verdict::Surroundings, rc, lastError(db)};
    fresh = tables == 0 && appId == 0;
    if (!fresh && appId != format.appId)
        return {Verdict::Foreign, SQLITE_OK, "it is not a Curbside " + std::string(format.what) + " file"};
    if (!fresh && version > format.version)
        return {Verdict::OtherVersion, SQLITE_OK,
                "it was saved by a newer version of the game (format " + std::to_string(version) + ")"};
    if (!fresh && version != format.version)
        return {Verdict::OtherVersion, SQLITE_OK, "unknown format version " + std::to_string(version)};
    return {};
}

// Puts a new file's bytes in place whole: written beside it and renamed, never over a file that
// appeared meanwhile, so a kill leaves either no file or all of it. False when it could not.
bool placeFreshFile(const fs::path& file, std::span<const unsigned char> bytes) {
    if (bytes.empty()) return false;
    const std::string part = file.string() + ".new";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok) ::unlink(part.c_str());
    return ok;
}

// `absent`: there was no file before the open. Its new bytes are put in place whole where the
// format has them, or else SQLite makes an empty file, which reads as fresh and is set up here.
Attempt tryOpen(const fs::path& file, const Format& format, const Loader& load, Sync sync, bool absent,
                sqlite3*& db) {
    const bool placed = absent && placeFreshFile(file, format.freshFile);
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return {damaged(rc) ? Verdict::Damaged : Verdict::Surroundings, rc, lastError(db)};
    sqlite3_extended_result_codes(db, 1);
    // A short wait for a lock held elsewhere: the game thread must not stall for long.
    sqlite3_busy_timeout(db, 1000);
    // No other program knows a scratch folder: its file's locks are taken once and kept, and the
    // log's index lives in memory instead of a shared file beside it.
    if (sync == Sync::Scratch &&
        (rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return {Verdict::Surroundings, rc, lastError(db)};

    bool fresh = absent && !placed;
    if (!absent)
        if (auto a = probe(db, format, fresh); a.verdict != Verdict::Fine) return a;
    if (fresh) {
        if ((rc = sqlite3_exec(db, freshFileSql(format).c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return {damaged(rc) ? Verdict::Damaged : Verdict::Surroundings, rc, lastError(db)};
    } else if (!placed) {
        int checkRc = SQLITE_OK;
        auto why = pageDamage(db, checkRc);
        if (!why.empty()) return {Verdict::Damaged, SQLITE_CORRUPT, why};
        if (checkRc != SQLITE_OK)
            return {damaged(checkRc) ? Verdict::Damaged : Verdict::Surroundings, checkRc, lastError(db)};
        if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return {damaged(rc) ? Verdict::Damaged : Verdict::Surroundings, rc, lastError(db)};
    }
    // Checkpoints are the owner's to run, at moments of its choosing (scene loads).
    const char* settings = sync == Sync::Scratch ? "PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0"
                                                 : "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0";
    if ((rc = sqlite3_exec(db, settings, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return {Verdict::Surroundings, rc, lastError(db)};
    if (load) {
        if (auto why = load(db); !why.empty()) {
            rc = sqlite3_extended_errcode(db);
            return {damaged(rc) ? Verdict::Damaged : Verdict::Surroundings, rc, why};
        }
    }
    return {};
}

// Reads a file without writing anything to it or beside it; false when it cannot be read.
bool readOnly(const fs::path& file, const Format& format, const Loader& load, bool tolerateOtherVersion) {
    for (const char* uri : {"file:%s?mode=ro", "file:%s?immutable=1"}) {
        std::string name(uri);
        name.replace(name.find("%s"), 2, file.string());
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            bool fresh = false;
            const auto a = probe(db, format, fresh);
            const bool ours = a.verdict == Verdict::Fine || (tolerateOtherVersion && a.verdict == Verdict::OtherVersion);
            if (ours && !fresh) {
                if (load) load(db);
                discard(db);
                return true;
            }
        }
        discard(db);
    }
    return false;
}

// Copies file and its -wal to <file>.corrupt-<unix time>; returns the copy's name, or "" and why.
std::string copyAside(const fs::path& file, std::string& error) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::error_code ec;
    fs::path aside = file.string() + ".corrupt-" + std::to_string(now);
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = file.string() + ".corrupt-" + std::to_string(now) + "-" + std::to_string(n);
    for (const char* suffix : {"", "-wal"}) {
        const fs::path from = file.string() + suffix;
        if (*suffix && !fs::exists(fs::symlink_status(from, ec))) continue;
        fs::copy_file(from, aside.string() + suffix, ec);
        if (ec) {
            error = ec.message();
            for (const char* s : {"", "-wal"}) fs::remove(aside.string() + s, ec);
            return {};
        }
    }
    return aside.string();
}

// Builds <file>.new holding what carry writes, in one transaction; returns the rows written or -1.
int buildReplacement(const fs::path& next, const Format& format, const Carrier& carry, std::string& error) {
    std::error_code ec;
    fs::remove(next, ec);
    fs::remove(next.string() + "-journal", ec);
    sqlite3* db = nullptr;
    int rows = 0;
    int rc = sqlite3_open_v2(next.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string setUp = std::string("BEGIN; ") + format.schema +
                              "; PRAGMA application_id=" + std::to_string(format.appId) +
                              "; PRAGMA user_version=" + std::to_string(format.version);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && carry && (rows = carry(db)) < 0) rc = SQLITE_ERROR;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) error = describe(rc, db);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        fs::remove(next, ec);
        fs::remove(next.string() + "-journal", ec);
        return -1;
    }
    return rows;
}

Opened surroundings(const fs::path& file, const Format& format, const Loader& load, const std::string& problem,
                    bool retryable) {
    Opened out;
    out.problem = problem;
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(file, ec));
    if (exists && readOnly(file, format, load, !retryable)) {
        out.access = Access::ReadOnly;
        out.retryable = retryable;
        log().error("the {} {} cannot be written ({}); playing on from what it holds, progress is not being saved",
                    format.what, file.string(), problem);
    } else {
        if (load) load(nullptr);
        out.access = Access::None;
        // Nothing was read: writing later could put a session's values over a file never seen.
        out.retryable = retryable && !exists;
        log().error("the {} {} cannot be used ({}); playing from memory, progress is not being saved", format.what,
                    file.string(), problem);
    }
    return out;
}

}  // namespace

Opened openFile(const fs::path& file, const Format& format, const Loader& load, const Carrier& carry, Sync sync) {
    // Set before SQLite's first use; later calls change nothing. SQLite sets 20 pages of cache
    // aside for each connection it opens and writes them all through at once; the game's files
    // are a few pages each, so pages are taken as they are read instead. Nor does it keep count
    // of its memory (which takes a lock at every allocation): nothing here asks for the count.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (load) load(nullptr);
        const char* what = fs::is_directory(status) ? "a folder is in its place" : "it is not a regular file";
        log().error("the {} {} cannot be used ({}); playing from memory, progress is not being saved", format.what,
                    file.string(), what);
        return {nullptr, Access::None, what, false};
    }

    sqlite3* db = nullptr;
    Attempt a = tryOpen(file, format, load, sync, !fs::exists(status), db);
    if (a.verdict == Verdict::Fine) return {db, Access::ReadWrite, {}, false};
    const std::string why = a.verdict == Verdict::Surroundings ? describe(a.rc, db) : a.why;
    discard(db);
    if (a.verdict == Verdict::Surroundings) return surroundings(file, format, load, why, true);
    if (a.verdict == Verdict::Foreign || a.verdict == Verdict::OtherVersion)
        return surroundings(file, format, load, why, false);

    // Damaged: keep a copy exactly as it was, carry over what still reads, then replace it.
    std::string copyError;
    const auto aside = copyAside(file, copyError);
    if (aside.empty()) return surroundings(file, format, load, "it is damaged and cannot be copied aside: " + copyError, false);
    {
        sqlite3* old = nullptr;
        const bool opened = sqlite3_open_v2(file.c_str(), &old, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        // A damaged schema text would refuse every read of the table; with the schema taken as
        // written, the rows behind it still read. Nothing is written to the old file.
        if (opened) sqlite3_exec(old, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        if (opened && load) load(old);
        else if (load) load(nullptr);
        discard(old);
    }
    const fs::path next = file.string() + ".new";
    std::string buildError;
    const int rows = buildReplacement(next, format, carry, buildError);
    if (rows < 0) {
        log().error("the {} {} is damaged ({}); copied it to {} but cannot write a new one ({}); playing from what "
                    "it held, progress is not being saved",
                    format.what, file.string(), a.why, aside, buildError);
        return {nullptr, Access::ReadOnly, buildError, false};
    }
    // The -wal and -shm belong to the damaged file (their copy is aside): a stale log left
    // behind would be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    fs::rename(next, file, ec);
    if (ec) {
        log().error("the {} {} is damaged ({}); copied it to {} but cannot replace it ({})", format.what,
                    file.string(), a.why, aside, ec.message());
        return {nullptr, Access::ReadOnly, ec.message(), false};
    }
    log().error("the {} {} is damaged ({}); copied it to {} and carried {} readable rows into a new one", format.what,
                file.string(), a.why, aside, rows);
    a = tryOpen(file, format, load, sync, false, db);
    if (a.verdict == Verdict::Fine) return {db, Access::ReadWrite, {}, false};
    const std::string again = describe(a.rc, db);
    discard(db);
    return surroundings(file, format, load, again, false);
}

void close(sqlite3* db, Sync sync) {
    if (db && sync == Sync::Scratch) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

sqlite3* open(const fs::path& file, const Format& format, const Loader& load, Sync sync) {
    Opened o = openFile(file, format, load, {}, sync);
    return o.access == Access::ReadWrite ? o.db : nullptr;
}

}  // namespace cs::sqlite
