#pragma once
// The game's own SQLite files (the saved game, the analytics outbox). They run in WAL mode with
// synchronous=NORMAL (OFF in a scratch folder): a committed write survives the process being
// killed.
//
// Only a file SQLite itself reports as damaged (not a database, malformed, a failed integrity
// check) is replaced: it is copied aside (never deleted), what still reads of it is carried into
// the new file, and the new one takes its place. Any other failure (permissions, a full or
// read-only disk, no file handles, a lock held elsewhere, a file of another program or of a newer
// game) leaves the file where it is: it is opened read-only if it can be, else not at all, and
// the caller plays on from memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

struct sqlite3;

namespace cs::sqlite {

struct Format {
    const char* what;    // how log lines name the file, e.g. "saved game"
    int32_t appId;       // stamped in the file header: tells our files from any other database
    int32_t version;     // of the schema below
    const char* schema;  // statements that set up a new file
    // A new file's bytes as freshFileSql leaves them, made when the game is built
    // (tools/sqlite_fresh_file.cpp): a new file is written whole rather than set up statement by
    // statement, which costs more than the rest of a start's saving and loading. Empty: set up
    // by its statements.
    std::span<const unsigned char> freshFile = {};
};

// What sets up a new file, in one transaction and unsynced: it holds nothing yet that a power
// cut could lose, and a kill at any point leaves a file that reads as fresh again. The switch to
// the log goes through a journal in memory: on the empty file it writes nothing of its own, so
// no journal file is made and removed first.
inline std::string freshFileSql(const Format& format) {
    return std::string("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA journal_mode=WAL; BEGIN; ") +
           format.schema + "; PRAGMA application_id=" + std::to_string(format.appId) +
           "; PRAGMA user_version=" + std::to_string(format.version) + "; COMMIT";
}

// Reads the rows of an opened file as far as they read, skipping what does not; returns the
// SQLite error that stopped the reading (a damaged file), or "" when every page read. Called
// again on the new file after a salvage, so it must start from a clean slate.
using Loader = std::function<std::string(sqlite3*)>;
// Writes what was read of a damaged file into its replacement (inside the transaction that
// creates it); returns the number of rows written, or -1 with the connection's error.
using Carrier = std::function<int(sqlite3*)>;

enum class Access {
    ReadWrite,  // writes reach the file
    ReadOnly,   // the rows were read; writes cannot be made
    None,       // nothing could be read
};

struct Opened {
    sqlite3* db = nullptr;  // open for Access::ReadWrite and ReadOnly
    Access access = Access::None;
    // Why writes cannot reach the file, in a few words for a player ("the disk is full"); empty
    // for ReadWrite.
    std::string problem;
    // Whether opening it writable later may succeed and keep what was read (not for a file of
    // another program or of a newer game).
    bool retryable = false;
};

// How a file reaches the disk. Either way a commit survives the process being killed; only a
// power cut tells them apart.
enum class Sync {
    Normal,   // the log is synced when it is folded into the file
    Scratch,  // never synced, locked once for the whole run: a file in a folder the run made for
              // itself and deletes at its end
};

// Opens or creates `file`. Every outcome but a clean ReadWrite open has been logged in one line.
Opened openFile(const std::filesystem::path& file, const Format& format, const Loader& load = {},
                const Carrier& carry = {}, Sync sync = Sync::Normal);
// The same for a caller that only writes: null unless the file opened for writing.
sqlite3* open(const std::filesystem::path& file, const Format& format, const Loader& load = {},
              Sync sync = Sync::Normal);

// Closes an opened file (null: nothing). A normal one has its log folded in first, synced, so the
// file alone holds everything; a scratch one goes with its folder and skips that.
void close(sqlite3* db, Sync sync);

// Keeps *frames at the number of pages in db's log, updated at every commit. The files fold their
// log in themselves (SQLite's own folding is off: it would sync on the game thread at a commit of
// its choosing), so each caller watches the log grow and folds it at a moment that suits it.
void countLogFrames(sqlite3* db, int* frames);
// Folds the log into the file and starts it over from its first page; true when it did, and then
// *frames (as countLogFrames keeps it) is 0.
bool foldLog(sqlite3* db, int* frames);

// The message of the last failed call on db, on one line.
std::string lastError(sqlite3* db);
// A player's words for a failed write's result code ("the disk is full").
std::string describe(int rc, sqlite3* db);

// Test-only crash points: with CURBSIDE_CRASH_AT_WRITE=N in the environment, the process
// ends (_exit 86) just before the N-th statement that writes to a saved file, counting from 1.
// Off unless that variable is set; armCrashPoint does the same from inside a (forked) test.
void crashPoint();
void armCrashPoint(long n);

}  // namespace cs::sqlite
