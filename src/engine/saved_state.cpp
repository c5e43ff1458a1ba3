#include "engine/saved_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/log.h"
#include "engine/sqlite_file.h"

namespace cs {

namespace {

// Kinds as stored. Floats keep their IEEE bits as an integer: NaN payloads and -0 come back
// exactly, which a REAL column would not guarantee.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr sqlite::Format kFormat{
    "saved game", 0x43625376,  // "CbSv"
    1,
    "CREATE TABLE kv("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value ANY NOT NULL,"
    " CHECK ((kind IN (0, 1) AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (kind = 2 AND typeof(value) = 'text'))"
    ") STRICT, WITHOUT ROWID"};

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

}  // namespace

SavedState::SavedState() = default;

SavedState::SavedState(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        log().error("cannot create the data directory {} ({}); the game will not be saved", dir.string(), ec.message());
        return;
    }
    const auto file = dir / kFileName;
    db_ = sqlite::open(file, kFormat, [this](sqlite3* db) { return load(db); });
    if (!db_) {
        values_.clear();
        return;
    }
    file_ = file;
    if (sqlite3_prepare_v3(db_,
                           "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"
                           " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK)
        lose("preparing writes");
}

SavedState::~SavedState() { close(); }

int32_t SavedState::addInt(const std::string& key, int64_t amount) {
    const int64_t sum = int64_t{getInt(key, 0)} + amount;
    const auto v = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    setInt(key, v);
    return v;
}

std::string SavedState::load(sqlite3* db) {
    values_.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &st, nullptr) != SQLITE_OK)
        return sqlite::lastError(db);
    std::string why;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The table's check allows nothing else, so a row that breaks it means a damaged file.
        auto key = columnText(st, 0);
        const auto kind = sqlite3_column_int(st, 1);
        const auto type = sqlite3_column_type(st, 2);
        const auto number = sqlite3_column_int64(st, 2);
        const bool fitsInt = type == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX;
        if (kind == kInt && fitsInt) {
            values_.emplace(std::move(key), static_cast<int32_t>(number));
        } else if (kind == kFloat && fitsInt) {
            values_.emplace(std::move(key), std::bit_cast<float>(static_cast<int32_t>(number)));
        } else if (kind == kString && type == SQLITE_TEXT) {
            values_.emplace(std::move(key), columnText(st, 2));
        } else {
            why = "the value of key '" + key + "' is damaged";
            break;
        }
    }
    if (why.empty() && rc != SQLITE_DONE) why = sqlite::lastError(db);
    sqlite3_finalize(st);
    return why;
}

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
    auto [it, added] = values_.try_emplace(key, v);
    if (!added) {
        // Bitwise, so that NaN and -0 overwrite their look-alikes.
        const auto* f = std::get_if<float>(&v);
        const auto* old = std::get_if<float>(&it->second);
        const bool same = f && old ? std::bit_cast<int32_t>(*f) == std::bit_cast<int32_t>(*old) : it->second == v;
        if (same) return;
        it->second = v;
    }
    if (!db_) return;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (const auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(upsert_, 2, kFloat);
        sqlite3_bind_int(upsert_, 3, std::bit_cast<int32_t>(*f));
    } else {
        const auto& s = std::get<std::string>(v);
        sqlite3_bind_int(upsert_, 2, kString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) lose("writing key '" + key + "'");
}

void SavedState::deleteAll() {
    values_.clear();
    if (db_ && sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr) != SQLITE_OK) lose("deleting all keys");
}

void SavedState::lose(const std::string& what) {
    // Stopping at the first lost write keeps the file at one moment of play; saving on after a
    // gap could pair, say, a bought truck with coins that were never taken.
    log().error("the saved game {} failed {} ({}); going on without saving", file_.string(), what,
                sqlite::lastError(db_));
    close();
}

void SavedState::close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

}  // namespace cs
