/*
 * Keeps feedback reports in a single SQLite table and reads them back in insertion order. Open
 * creates the table if needed and hands the connection to the store, which closes it on
 * destruction. Add and Reports each prepare, run and finalize their own statement under the
 * store's mutex.
 */
#include "apps/dunesprint-web/FeedbackStore.h"

#include "apps/dunesprint-web/Database.h"

#include <sqlite3.h>

namespace webservice {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    received_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    type TEXT NOT NULL,
    message TEXT NOT NULL,
    report TEXT NOT NULL
);
)sql";

// A NULL column becomes an empty string; the byte count keeps text with an embedded NUL whole.
std::string Column(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the call.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

std::unique_ptr<FeedbackStore> FeedbackStore::Open(const std::string& path, std::string& error) {
    sqlite3* db = OpenDatabase(path, kSchema, error);
    if (!db) return nullptr;
    return std::unique_ptr<FeedbackStore>(new FeedbackStore(db));
}

FeedbackStore::~FeedbackStore() { sqlite3_close(_db); }

bool FeedbackStore::Add(const FeedbackEntry& entry) {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(_db, "INSERT INTO feedback (type, message, report) VALUES (?1, ?2, ?3)", -1, &insert,
                           nullptr) != SQLITE_OK)
        return false;
    BindText(insert, 1, entry.type);
    BindText(insert, 2, entry.message);
    BindText(insert, 3, entry.report);
    // An INSERT yields no rows, so success is SQLITE_DONE at the first step.
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    return done;
}

std::optional<std::vector<FeedbackEntry>> FeedbackStore::Reports() {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT type, message, report FROM feedback ORDER BY id", -1, &list, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::vector<FeedbackEntry> entries;
    int step = 0;
    while ((step = sqlite3_step(list)) == SQLITE_ROW) entries.push_back({Column(list, 0), Column(list, 1), Column(list, 2)});
    sqlite3_finalize(list);
    // The loop also ends on an error; a partly read list is dropped rather than passed off as
    // complete.
    if (step != SQLITE_DONE) return std::nullopt;
    return entries;
}

} // namespace webservice
