/*
 * Keeps key-value pairs in the map values_, which answers every read, and mirrors changes into the
 * kv table of an SQLite file. Opening the file fills the map through load(); after that a set goes
 * through write(), either straight to the file or into dirty_ for flush(). What is still owed to
 * the file is held in dirty_ (changed keys) and cleared_ (wipe the table first), and both are
 * emptied only after a successful write. A failure sets problem_ and retryAt_, which hold back
 * further tries for a moment while the game plays on from memory.
 */
#include "engine/saved_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/log.h"
#include "engine/saved_state_format.h"
#include "engine/sqlite_file.h"

namespace cs {

namespace {

// Kinds as stored. Floats keep their IEEE bits as an integer: NaN payloads and -0 come back
// exactly, which a REAL column would not guarantee.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr unsigned char kFreshFile[] = {
#include "saved_game_fresh_file.inc"
};
constexpr sqlite::Format kFormat{saved_game::kFormat.what, saved_game::kFormat.appId, saved_game::kFormat.version,
                                 saved_game::kFormat.schema, kFreshFile};

// One statement serves new and existing keys. The parameter numbers are those bindValue() fills:
// key, kind, value.
constexpr const char* kUpsert =
    "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// After a failed write, the pending changes are tried again this often.
constexpr auto kRetryEvery = std::chrono::seconds(2);
// A write-ahead log this long is folded in at once rather than at the next scene load.
constexpr int kMaxWalFrames = 20000;
// Bad rows named one by one in the log, before a count of the rest.
constexpr int kBadRowsLogged = 20;

// The length comes from SQLite rather than from a terminating zero, so text with zero bytes inside
// survives. It is asked after the text, as fetching the text may convert the value. The copy is
// needed because the pointer dies with the next step.
std::string columnText(sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

bool sameValue(const SavedState::Value& a, const SavedState::Value& b) {
    // Bitwise, so that NaN and -0 overwrite their look-alikes.
    const auto* f = std::get_if<float>(&a);
    const auto* g = std::get_if<float>(&b);
    if (f && g) return std::bit_cast<int32_t>(*f) == std::bit_cast<int32_t>(*g);
    // Values of different types are unequal, so an int 1 replaces a float 1.0.
    return a == b;
}

// SQLITE_STATIC makes SQLite keep pointers to the key and string instead of copies: both must stay
// alive and unchanged until stepOnce() has run. A float goes in as its bits, so 1.0f is stored as
// 1065353216 with kind kFloat.
void bindValue(sqlite3_stmt* st, const std::string& key, const SavedState::Value& v) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(st, 2, kInt);
        sqlite3_bind_int(st, 3, *i);
    } else if (const auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(st, 2, kFloat);
        sqlite3_bind_int(st, 3, std::bit_cast<int32_t>(*f));
    } else {
        const auto& s = std::get<std::string>(v);
        sqlite3_bind_int(st, 2, kString);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
}

// Resets the statement whatever the outcome, because SQLite refuses to bind to one that was
// stepped and not reset. Clearing the bindings drops the pointers bindValue() left. SQLITE_DONE
// becomes SQLITE_OK, so callers can test statements and execWrite() alike.
int stepOnce(sqlite3_stmt* st) {
    sqlite::crashPoint();
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int execWrite(sqlite3* db, const char* sql) {
    sqlite::crashPoint();
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A key as a log line can show it: control bytes escaped.
std::string printable(const std::string& key) {
    std::string out;
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values and escaped;
    // they pass through as they are. A newline comes out as \x0a.
    for (unsigned char c : key.substr(0, 80)) {
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

SavedState::SavedState() = default;

SavedState::SavedState(const std::filesystem::path& dir, bool scratch) : dir_(dir), scratch_(scratch) {
    openWritable(false);
}

SavedState::~SavedState() { closeFile(); }

// The flush comes first because it needs the open database, or reopenable_ to open it. With both
// gone afterwards, a later flush() leaves the file alone.
void SavedState::closeFile() {
    flush();
    close();
    reopenable_ = false;
}

// Runs with keepMemory false at construction, where the file fills the map, and true when flush()
// tries again, where the map already holds the newer values.
bool SavedState::openWritable(bool keepMemory) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !std::filesystem::is_directory(dir_, ec)) {
        // Logged on the first attempt only, or each retry would repeat the line.
        if (!keepMemory)
            log().error("cannot create the data directory {} ({}); progress is not being saved", dir_.string(),
                        ec ? ec.message() : "not a directory");
        problem_ = "Progress is not being saved: the data folder cannot be created";
        reopenable_ = true;
        retryAt_ = std::chrono::steady_clock::now() + kRetryEvery;
        return false;
    }
    const auto file = dir_ / kFileName;
    std::map<std::string, Value> kept;
    // load() clears and refills values_, and carry() writes out whatever is there, so the game's
    // own values step aside while the file is opened. They are swapped back below whether or not
    // that worked, and the rows just loaded are dropped.
    if (keepMemory) kept.swap(values_);
    auto opened = sqlite::openFile(
        file, kFormat, [this](sqlite3* db) { return load(db); }, [this](sqlite3* db) { return carry(db); },
        scratch_ ? sqlite::Sync::Scratch : sqlite::Sync::Normal);
    if (keepMemory) values_.swap(kept);
    if (opened.access != sqlite::Access::ReadWrite) {
        problem_ = "Progress is not being saved: " + opened.problem;
        reopenable_ = opened.retryable;
        retryAt_ = std::chrono::steady_clock::now() + kRetryEvery;
        return false;
    }
    db_ = opened.db;
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_, nullptr) !=
            SQLITE_OK) {
        log().error("the saved game {} cannot take writes ({}); progress is not being saved", file.string(),
                    sqlite::lastError(db_));
        problem_ = "Progress is not being saved: " + sqlite::lastError(db_);
        // No retry after this. The error text is taken above, while the connection still exists,
        // and close() copes with one statement having been prepared and the other not.
        reopenable_ = false;
        close();
        return false;
    }
    sqlite::countLogFrames(db_, &walFrames_);
    // A write that meets another connection's lock waits up to about 100 ms on the calling thread
    // before it fails.
    sqlite3_busy_timeout(db_, 100);
    file_ = file;
    // problem_ stays set on a reopening; flush() clears it once the pending changes are really in
    // the file.
    reopenable_ = false;
    return true;
}

int32_t SavedState::addInt(const std::string& key, int64_t amount) {
    // Added in 64 bits and then clamped, so a counter sticks at its limit instead of wrapping:
    // 2147483640 plus 100 gives 2147483647. A missing key, or one holding another type, counts as
    // 0.
    const int64_t sum = int64_t{getInt(key, 0)} + amount;
    const auto v = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    setInt(key, v);
    return v;
}

// Returns the first error met, or an empty string. A null db just empties the map.
std::string SavedState::load(sqlite3* db) {
    values_.clear();
    if (!db) return {};
    std::string error;
    int badRows = 0;
    // Forward, then backward from the end: a damaged page in the middle costs only its own rows.
    for (const char* sql : {"SELECT key, kind, value FROM kv", "SELECT key, kind, value FROM kv ORDER BY key DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return sqlite::lastError(db);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto key = columnText(st, 0);
            // The first good copy of a key wins; on the backward pass this skips what the forward
            // one has read.
            if (values_.count(key)) continue;
            const auto kind = sqlite3_column_int(st, 1);
            // Asked before the value is read as a number, since SQLite leaves the type undefined
            // after a conversion.
            const auto type = sqlite3_column_type(st, 2);
            const auto number = sqlite3_column_int64(st, 2);
            // Floats need this test too, as their bits are stored as a 32-bit integer. A larger
            // number is treated as damage, not cut down.
            const bool fitsInt = type == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX;
            if (kind == kInt && fitsInt) {
                values_.emplace(std::move(key), static_cast<int32_t>(number));
            } else if (kind == kFloat && fitsInt) {
                values_.emplace(std::move(key), std::bit_cast<float>(static_cast<int32_t>(number)));
            } else if (kind == kString && type == SQLITE_TEXT) {
                values_.emplace(std::move(key), columnText(st, 2));
            } else if (error.empty() && ++badRows <= kBadRowsLogged) {
                // Only the forward pass names them: the backward one sees the same rows.
                log().warn("the saved game's key '{}' holds a damaged value; skipped it", printable(key));
            }
        }
        const bool failed = rc != SQLITE_DONE;
        // Kept even if the backward pass then reaches the end, so the caller still learns that the
        // file is damaged.
        if (failed && error.empty()) error = sqlite::lastError(db);
        sqlite3_finalize(st);
        if (!failed) break;
    }
    if (badRows > kBadRowsLogged)
        log().warn("the saved game holds {} more damaged values; skipped them", badRows - kBadRowsLogged);
    return error;
}

// Copies the whole map into db and returns the number of rows, or -1 at the first failure. It
// prepares its own statement because upsert_ is prepared only after sqlite::openFile has returned.
int SavedState::carry(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kUpsert, -1, &st, nullptr) != SQLITE_OK) return -1;
    int rows = 0;
    for (const auto& [key, v] : values_) {
        bindValue(st, key, v);
        if (stepOnce(st) != SQLITE_OK) {
            sqlite3_finalize(st);
            return -1;
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// A value of another type gives the default, with no conversion: a key set with setFloat() reads
// as def here. The other getters do the same.
int32_t SavedState::getInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float SavedState::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SavedState::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void SavedState::setInt(const std::string& key, int32_t v) { write(key, v); }
void SavedState::setFloat(const std::string& key, float v) { write(key, v); }
void SavedState::setString(const std::string& key, const std::string& v) { write(key, v); }

void SavedState::write(const std::string& key, Value v) {
    // try_emplace gets a copy, so v is still whole for the comparison and the move below.
    auto [it, added] = values_.try_emplace(key, v);
    if (!added) {
        // An unchanged value costs no file access.
        if (sameValue(it->second, v)) return;
        it->second = std::move(v);
    }
    if (dir_.empty()) return;  // memory only
    // Anything still pending forces the queue. With cleared_ set, a row written directly would be
    // wiped by the DELETE that the next flush() runs, and its key would not be in dirty_ to bring
    // it back.
    if (groupDepth_ == 0 && dirty_.empty() && !cleared_ && db_ && problem_.empty()) {
        // The common case, one key while saving works: straight to the file.
        bindValue(upsert_, key, it->second);
        if (const int rc = stepOnce(upsert_); rc != SQLITE_OK) {
            dirty_.insert(key);
            fail(sqlite::describe(rc, db_));
        } else if (walFrames_ > kMaxWalFrames) {
            checkpoint();
        }
        return;
    }
    dirty_.insert(key);
    if (groupDepth_ == 0) flush();
}

void SavedState::deleteAll() {
    values_.clear();
    if (dir_.empty()) return;
    // The wipe covers the changes queued so far. Keys set from now on enter dirty_ again, and
    // flush() writes them after the wipe.
    dirty_.clear();
    cleared_ = true;
    if (groupDepth_ == 0) flush();
}

void SavedState::flush() {
    if (dirty_.empty() && !cleared_) return;
    const auto now = std::chrono::steady_clock::now();
    // While failing, wait a moment between tries: each may wait out a lock.
    if (!problem_.empty() && now < retryAt_) return;
    if (!db_ && !(reopenable_ && openWritable(true))) return;

    int rc = SQLITE_OK;
    if (dirty_.size() == 1 && !cleared_) {
        // One key: one statement is its own transaction.
        const auto& key = *dirty_.begin();
        auto it = values_.find(key);
        if (it != values_.end()) {
            bindValue(upsert_, key, it->second);
            rc = stepOnce(upsert_);
        } else {
            sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            rc = stepOnce(erase_);
        }
    } else {
        // Takes the write lock at once, so a conflict shows before any row is written. The first
        // error ends the loop and skips the COMMIT, which makes the batch all or nothing.
        rc = execWrite(db_, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && cleared_) rc = execWrite(db_, "DELETE FROM kv");
        for (auto k = dirty_.begin(); rc == SQLITE_OK && k != dirty_.end(); ++k) {
            auto it = values_.find(*k);
            if (it != values_.end()) {
                bindValue(upsert_, *k, it->second);
                rc = stepOnce(upsert_);
            } else {
                sqlite3_bind_text(erase_, 1, k->data(), static_cast<int>(k->size()), SQLITE_STATIC);
                rc = stepOnce(erase_);
            }
        }
        if (rc == SQLITE_OK) rc = execWrite(db_, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        // The reason is read before the ROLLBACK, which would replace the connection's last error.
        // Autocommit is already on if BEGIN failed or SQLite rolled back by itself, and then there
        // is nothing to undo. dirty_ and cleared_ stay as they are, so the next try sends
        // everything again.
        const auto why = sqlite::describe(rc, db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(why);
        return;
    }
    dirty_.clear();
    cleared_ = false;
    if (!problem_.empty()) {
        log().info("the saved game {} takes writes again; every pending change is saved", file_.string());
        problem_.clear();
    }
    if (walFrames_ > kMaxWalFrames) checkpoint();
}

// Notes the reason and the time of the next try, but queues nothing: write() has put its key in
// dirty_ by then, and flush() has left its keys there.
void SavedState::fail(const std::string& why) {
    const std::string problem = "Progress is not being saved: " + why;
    // One line when saving starts failing or fails for a new reason, not one per write.
    if (problem != problem_)
        log().error("the saved game {} failed a write ({}); the changes stay in memory and are retried",
                    file_.string(), why);
    problem_ = problem;
    retryAt_ = std::chrono::steady_clock::now() + kRetryEvery;
}

// Lets queued changes reach the file even if the game sets nothing more. With nothing pending it
// returns before reading the clock.
void SavedState::retryIfDue() {
    if (dirty_.empty() && !cleared_) return;
    if (std::chrono::steady_clock::now() >= retryAt_) flush();
}

void SavedState::checkpoint() {
    if (!db_ || walFrames_ == 0) return;
    sqlite::foldLog(db_, &walFrames_);
}

void SavedState::close() {
    // Statements go before the connection, which SQLite will not fully close while any remain.
    // Finalizing a null one does nothing, so a half-opened state can be closed too.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    sqlite::close(db_, scratch_ ? sqlite::Sync::Scratch : sqlite::Sync::Normal);
    // A null db_ is what tells write() and flush() that no file is open.
    db_ = nullptr;
    file_.clear();
}

}  // namespace cs
