#pragma once
// The saved game state: typed values under string keys, kept in SQLite (WAL) in the data
// directory. Reads come from memory; every write is committed before it returns, so a crash
// loses nothing that was written. A key read as another kind than it holds gives the default.
//
// Writes that belong together (the coins and what they bought) go in one Group: the file holds
// all of them or none. A write that fails (a full disk, a lock held elsewhere) stands in memory
// and stays pending: the next write that succeeds, or a retry a moment later, carries every
// pending change in one transaction. While writes cannot reach the file, problem() says why.
// Only a file SQLite reports as damaged is replaced (copied aside, its readable rows carried
// over); any other trouble leaves the file where it is and play goes on from memory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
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
    // Opens or creates <dir>/savegame.db. A scratch folder, deleted when the run ends, is never
    // synced: a killed process loses nothing either way, and no power cut outlives the folder.
    explicit SavedState(const std::filesystem::path& dir, bool scratch = false);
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

    // All-or-nothing: the writes made while a Group lives reach the file in one transaction
    // when the outermost one ends. Reads see them at once.
    class Group {
    public:
        explicit Group(SavedState& s) : s_(s) { ++s_.groupDepth_; }
        ~Group() {
            if (--s_.groupDepth_ == 0) s_.flush();
        }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        SavedState& s_;
    };
    template <class F>
    void together(F&& writes) {
        Group g(*this);
        writes();
    }

    const std::map<std::string, Value>& values() const { return values_; }
    // Where the database lives; empty when memory only or when it could not be opened.
    const std::filesystem::path& file() const { return file_; }
    // Whether every write so far is on the disk.
    bool durable() const { return db_ != nullptr && dirty_.empty() && !cleared_; }
    // Why progress is not being saved, in one line for the player; empty while it is (and for a
    // memory-only store, which never meant to save).
    const std::string& problem() const { return problem_; }

    // Called once a frame: after a failure, tries the pending writes again every so often.
    void retryIfDue();
    // Folds the write-ahead log into the file (at scene loads, where a pause goes unseen).
    void checkpoint();
    // Writes what is pending and closes the file, as the destructor does; the values stay in
    // memory, and later writes stay there too.
    void closeFile();

    static constexpr const char* kFileName = "savegame.db";

private:
    void write(const std::string& key, Value v);
    // Writes every pending change in one transaction.
    void flush();
    // Fills values_ from an opened database (null: clears it); returns the error that stopped
    // the reading, or "".
    std::string load(sqlite3* db);
    int carry(sqlite3* db);
    bool openWritable(bool keepMemory);
    void fail(const std::string& why);
    void close();

    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;  // changed in memory, not yet on the disk
    bool cleared_ = false;         // a deleteAll not yet on the disk
    int groupDepth_ = 0;
    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::string problem_;
    bool scratch_ = false;
    bool reopenable_ = false;  // the file could not be opened writable, but may be later
    std::chrono::steady_clock::time_point retryAt_{};
    int walFrames_ = 0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

}  // namespace cs
