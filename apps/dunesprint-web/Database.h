#pragma once
#include <string>

struct sqlite3;

namespace webservice {

// Opens the stand-in's SQLite file (never through a symbolic link), waits up to 2 s for a lock held
// by another connection and runs `schema` on it. Null, with `error` set, when any of it fails.
[[nodiscard]] sqlite3* OpenDatabase(const std::string& path, const char* schema, std::string& error);

} // namespace webservice
