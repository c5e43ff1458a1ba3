#pragma once
// The game's own SQLite files (the saved game, the analytics outbox). They run in WAL mode with
// synchronous=NORMAL: a committed write survives the process being killed. A file that is not one
// of ours, or cannot be opened or read, is moved aside (never deleted) and a new one takes its
// place; when no file can be used at all the caller goes on in memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct sqlite3;

namespace cs::sqlite {

struct Format {
    const char* what;    // how log lines name the file, e.g. "saved game"
    int32_t appId;       // stamped in the file header: tells our files from any other database
    int32_t version;     // of the schema below
    const char* schema;  // statements that set up a new file
};

// Reads the contents of a freshly opened file; returns why they are unusable, or "" when fine.
// Called again on the new file after a move aside, so it must start from a clean slate.
using Loader = std::function<std::string(sqlite3*)>;

// Opens or creates `file`, moving an unusable one aside. Null when no file can be used; every
// failure has been logged by then.
sqlite3* open(const std::filesystem::path& file, const Format& format, const Loader& load = {});

// The message of the last failed call on db.
std::string lastError(sqlite3* db);

}  // namespace cs::sqlite
