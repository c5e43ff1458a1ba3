#pragma once
// What a saved file holds beyond its rows, read with SQLite: its schema, id, version, journal
// mode and whether its pages are sound, one line each.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/sqlite_file.h"

namespace cs::test {

inline std::string describeFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return "cannot open";
    for (const char* q : {"SELECT type || ' ' || name || ' ' || tbl_name || ' ' || sql FROM sqlite_master ORDER BY name",
                          "PRAGMA application_id", "PRAGMA user_version", "PRAGMA journal_mode", "PRAGMA integrity_check"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q, -1, &st, nullptr) != SQLITE_OK) out += std::string("error: ") + sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            out += text ? reinterpret_cast<const char*>(text) : "null";
            out += "\n";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The same for a file set up by the format's own statements, as a new file was before its bytes
// were made when the game is built.
inline std::string describeSetUpFile(const std::filesystem::path& dir, const sqlite::Format& format) {
    const auto file = dir / "set_up_by_statements.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, sqlite::freshFileSql(format).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot set up";
    }
    sqlite3_close(db);
    return describeFile(file);
}

}  // namespace cs::test
