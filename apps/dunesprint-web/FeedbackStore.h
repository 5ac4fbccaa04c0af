#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace webservice {

struct FeedbackEntry {
    std::string type;     // "problem" or "suggestion"
    std::string message;
    std::string report;   // the report as received (compact JSON)
};

// The feedback reports the stand-in took, in the same SQLite file as its players. Values are bound,
// never spliced into SQL. Safe to call from the server's worker threads.
class FeedbackStore {
public:
    ~FeedbackStore();
    FeedbackStore(const FeedbackStore&) = delete;
    FeedbackStore& operator=(const FeedbackStore&) = delete;

    [[nodiscard]] static std::unique_ptr<FeedbackStore> Open(const std::string& path, std::string& error);

    [[nodiscard]] bool Add(const FeedbackEntry& entry);
    // Every report, oldest first; none when the file cannot be read.
    [[nodiscard]] std::optional<std::vector<FeedbackEntry>> Reports();

private:
    explicit FeedbackStore(sqlite3* db) : _db(db) {}
    std::mutex _mutex;
    sqlite3* _db;  // owned
};

} // namespace webservice
