#pragma once
// The saved game's file: its schema, id and version. Also read when the game is built, to make a
// new file's bytes (tools/sqlite_fresh_file.cpp).
#include "engine/sqlite_file.h"

namespace cs::saved_game {

inline constexpr sqlite::Format kFormat{
    "saved game", 0x43625376,  // "CbSv"
    1,
    "CREATE TABLE kv("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value ANY NOT NULL,"
    " CHECK ((kind IN (0, 1) AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (kind = 2 AND typeof(value) = 'text'))"
    ") STRICT, WITHOUT ROWID"};

}  // namespace cs::saved_game
