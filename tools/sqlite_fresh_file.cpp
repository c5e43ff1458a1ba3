// Run when the game is built: makes the bytes of a new saved file of one of the game's formats,
// as SQLite leaves the file once its set-up (sqlite::freshFileSql) has run and its log has been
// folded in, and writes them as a list of byte values for the game to include.
//   sqlite_fresh_file saved-game|analytics-outbox OUTPUT
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/saved_state_format.h"
#include "services/analytics_outbox_format.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "sqlite_fresh_file: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: sqlite_fresh_file saved-game|analytics-outbox OUTPUT");
    const std::string which = argv[1];
    const cs::sqlite::Format* format = which == "saved-game"         ? &cs::saved_game::kFormat
                                       : which == "analytics-outbox" ? &cs::analytics_outbox::kFormat
                                                                     : nullptr;
    if (!format) return fail("unknown format '" + which + "'");

    std::error_code ec;
    std::string dir = (fs::temp_directory_path(ec) / "curbside-fresh-file-XXXXXX").string();
    if (ec || !mkdtemp(dir.data())) return fail("cannot make a temporary folder");
    const fs::path file = fs::path(dir) / "fresh.db";
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, cs::sqlite::freshFileSql(*format).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = db ? sqlite3_errmsg(db) : "out of memory";
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "cannot close the file";
    std::vector<unsigned char> bytes;
    if (error.empty()) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // The log was folded in and removed at the close: the file alone holds it all.
        if (bytes.empty() || fs::exists(file.string() + "-wal")) error = "the set-up did not reach the file";
    }
    fs::remove_all(dir, ec);
    if (!error.empty()) return fail(error);

    std::ofstream out(argv[2], std::ios::trunc);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << static_cast<unsigned>(bytes[i]) << (i % 32 == 31 ? ",\n" : ",");
    out << "\n";
    if (!out.flush()) return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
