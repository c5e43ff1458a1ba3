#pragma once
// The analytics outbox's file: its schema, id and version. Also read when the game is built, to
// make a new file's bytes (tools/sqlite_fresh_file.cpp).
#include "engine/sqlite_file.h"

namespace cs::analytics_outbox {

inline constexpr sqlite::Format kFormat{"analytics outbox", 0x4362416e,  // "CbAn"
                                        1,
                                        "CREATE TABLE events("
                                        " id INTEGER PRIMARY KEY,"
                                        " time_ms INTEGER NOT NULL,"
                                        " name TEXT NOT NULL,"
                                        " params TEXT NOT NULL"
                                        ") STRICT"};

}  // namespace cs::analytics_outbox
