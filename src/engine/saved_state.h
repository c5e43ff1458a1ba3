#pragma once
// The saved game state: typed values under string keys, kept in SQLite (WAL) in the data
// directory. Reads come from memory; every write is committed before it returns, so a crash
// loses nothing that was written. A key read as another kind than it holds gives the default.
// A database that cannot be opened or read is moved aside and the game starts fresh.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace cs {

class SavedState {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // Memory only (tests, tools).
    SavedState();
    // Opens or creates <dir>/savegame.db.
    explicit SavedState(const std::filesystem::path& dir);
    ~SavedState();
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    int32_t getInt(const std::string& key, int32_t def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;
    void setInt(const std::string& key, int32_t v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    // Adds to an int key (default 0) and returns the new value, held inside the 32-bit range
    // however large the stored value or the amount: a counter saturates, it never wraps.
    int32_t addInt(const std::string& key, int64_t amount);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteAll();

    const std::map<std::string, Value>& values() const { return values_; }
    // Where the database lives; empty when memory only.
    const std::filesystem::path& file() const { return file_; }
    // Whether writes reach the disk (false after a disk failure: play goes on in memory).
    bool durable() const { return db_ != nullptr; }

    static constexpr const char* kFileName = "savegame.db";

private:
    void write(const std::string& key, Value v);
    // Fills values_ from an opened database; says why its rows are unusable, or "".
    std::string load(sqlite3* db);
    // A write that did not reach the disk: log it and go on in memory from here.
    void lose(const std::string& what);
    void close();

    std::map<std::string, Value> values_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace cs
