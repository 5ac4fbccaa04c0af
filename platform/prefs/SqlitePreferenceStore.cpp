#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/engine/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace prefs {
namespace {

// Marks our files, so that some other SQLite file put at our path is not taken for an empty store.
constexpr int applicationId = 0x44535046; // "DSPF"

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Why a file could not be opened; `notOurs` when its bytes are not a preference store of ours.
struct OpenError {
    bool notOurs = false;
    std::string message;
};

bool IsNotOurs(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += std::string(suffix);
    return path;
}

// Owner-only from the first moment (created here before SQLite sees it), and looser modes of an old file,
// its journal and its shared-memory index tightened. SQLite gives the journal files the mode of the database.
bool PrepareFile(const fs::path& path, OpenError& error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error.message = fmt::format("cannot create its folder: {}", ec.message());
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error.message = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && (status.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)
        engine::Log::Warning(fmt::format("Preference file {}: cannot make it private: {}", path.string(),
                                         std::strerror(errno)));
    ::close(fd);
    for (auto suffix : {"-wal", "-shm"}) ::chmod(WithSuffix(path, suffix).c_str(), 0600);
    return true;
}

// Renames a file that is not ours to "<path>.corrupt-<n>", taking its journal along: a journal left beside a
// new file would be replayed into it.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& why) {
    std::error_code ec;
    for (int n = 1; n <= 1000; ++n) {
        fs::path aside = WithSuffix(path, ".corrupt-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(path, aside, ec);
        if (ec) {
            why = ec.message();
            return std::nullopt;
        }
        for (auto suffix : {"-wal", "-journal"}) {
            fs::path journal = WithSuffix(path, suffix);
            if (!fs::exists(journal, ec)) continue;
            fs::rename(journal, WithSuffix(aside, suffix), ec);
            if (ec) fs::remove(journal, ec);
        }
        fs::remove(WithSuffix(path, "-shm"), ec);
        return aside;
    }
    why = "too many files already moved aside";
    return std::nullopt;
}

} // namespace

struct SqlitePreferenceStore::Connection {
    using Entries = std::vector<std::pair<std::string, Value>>;

    // Opens the file, checks it is ours (creating the table in a new one), reads every entry into `entries`
    // and prepares the statements of Save.
    static std::unique_ptr<Connection> Open(const fs::path& path, Entries& entries, OpenError& error);

    // Steps a statement to its end and makes it ready for the next use.
    static int Run(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc;
    }

    bool Fail(int code, std::string_view what, OpenError& error, bool notOurs = false) const {
        error.notOurs = notOurs || IsNotOurs(code);
        error.message = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code));
        return false;
    }

    bool Prepare(const char* sql, Statement& statement, OpenError& error, bool notOursOnError = false) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
        statement.reset(raw);
        // A statement of ours that does not compile means the tables are not ours.
        return rc == SQLITE_OK || Fail(rc, sql, error, notOursOnError && (rc & 0xff) == SQLITE_ERROR);
    }

    // The first column of the first row, as text.
    bool Scalar(const char* sql, std::string& text, OpenError& error) {
        Statement statement;
        if (!Prepare(sql, statement, error)) return false;
        int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc, sql, error);
        const unsigned char* value = rc == SQLITE_ROW ? sqlite3_column_text(statement.get(), 0) : nullptr;
        text = value ? reinterpret_cast<const char*>(value) : "";
        return true;
    }

    bool Exec(const char* sql, OpenError& error) {
        int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || Fail(rc, sql, error);
    }

    bool ReadEntries(sqlite3_stmt* select, Entries& entries, OpenError& error, int& ignored);

    Database db;
    Statement begin, commit, rollback, upsert, erase, eraseAll;
};

std::unique_ptr<SqlitePreferenceStore::Connection> SqlitePreferenceStore::Connection::Open(const fs::path& path,
                                                                                           Entries& entries,
                                                                                           OpenError& error) {
    if (!PrepareFile(path, error)) return nullptr;
    auto c = std::make_unique<Connection>();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    c->db.reset(raw);
    if (rc != SQLITE_OK) {
        c->Fail(rc, "open", error);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 250);

    // Tell whether the file is ours before anything changes it, so a file moved aside keeps its bytes.
    std::string id, tables, journal;
    if (!c->Scalar("PRAGMA application_id", id, error) ||
        !c->Scalar("SELECT count(*) FROM sqlite_schema", tables, error))
        return nullptr;
    const bool fresh = tables == "0";
    Statement select;
    if (!fresh) {
        if (id != std::to_string(applicationId)) {
            error = {true, "not a preference file of this game"};
            return nullptr;
        }
        if (!c->Prepare("SELECT key, value FROM prefs", select, error, true)) return nullptr;
    }
    if (!c->Scalar("PRAGMA journal_mode=WAL", journal, error) || !c->Exec("PRAGMA synchronous=NORMAL", error))
        return nullptr;
    if (journal != "wal")
        engine::Log::Warning(fmt::format("Preference file {}: journal mode is {}, not wal", path.string(), journal));
    if (fresh &&
        !c->Exec(fmt::format("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                             "value) WITHOUT ROWID; PRAGMA application_id={}; COMMIT",
                             applicationId)
                     .c_str(),
                 error))
        return nullptr;
    if (!select && !c->Prepare("SELECT key, value FROM prefs", select, error, true)) return nullptr;

    Entries read;
    int ignored = 0;
    if (!c->ReadEntries(select.get(), read, error, ignored) || !c->Prepare("BEGIN IMMEDIATE", c->begin, error) ||
        !c->Prepare("COMMIT", c->commit, error) || !c->Prepare("ROLLBACK", c->rollback, error) ||
        !c->Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                    c->upsert, error, true) ||
        !c->Prepare("DELETE FROM prefs WHERE key = ?1", c->erase, error, true) ||
        !c->Prepare("DELETE FROM prefs", c->eraseAll, error, true))
        return nullptr;
    if (ignored > 0)
        engine::Log::Warning(fmt::format("Preference file {}: {} entries of an unknown form ignored", path.string(),
                                         ignored));
    entries = std::move(read);
    return c;
}

bool SqlitePreferenceStore::Connection::ReadEntries(sqlite3_stmt* s, Entries& entries, OpenError& error,
                                                    int& ignored) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            ++ignored;
            continue;
        }
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 value = sqlite3_column_int64(s, 1);
            if (std::in_range<int>(value)) entries.emplace_back(std::move(key), static_cast<int>(value));
            else ++ignored;
            break;
        }
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(s, 1);
            if (!std::isfinite(value) || std::abs(value) <= std::numeric_limits<float>::max())
                entries.emplace_back(std::move(key), static_cast<float>(value));
            else ++ignored;
            break;
        }
        case SQLITE_NULL: // SQLite keeps a NaN as NULL
            entries.emplace_back(std::move(key), std::numeric_limits<float>::quiet_NaN());
            break;
        default: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
            entries.emplace_back(std::move(key), bytes ? std::string(bytes, size) : std::string());
        }
        }
    }
    return rc == SQLITE_DONE || Fail(rc, "reading the preferences", error);
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path path) : _path(std::move(path)) {
    Connection::Entries entries;
    OpenError error;
    _connection = Connection::Open(_path, entries, error);
    if (!_connection && error.notOurs) {
        std::string why;
        if (auto aside = MoveAside(_path, why)) {
            engine::Log::Error(fmt::format("Preference file {} is not readable ({}); moved to {}, starting with defaults",
                                           _path.string(), error.message, aside->string()));
            _connection = Connection::Open(_path, entries, error);
        } else {
            error.message += "; could not move it aside: " + why;
        }
    }
    if (!_connection) {
        engine::Log::Error(fmt::format("Preference file {} could not be opened ({}); preferences are kept in memory only",
                                       _path.string(), error.message));
        return;
    }
    for (auto& [key, value] : entries) Restore(std::move(key), std::move(value));
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (HasUnsavedChanges()) (void)Save();
}

bool SqlitePreferenceStore::Persist(const Changes& changes) {
    if (!_connection) {
        engine::Log::Error(fmt::format("Preferences not saved: {} is not open", _path.string()));
        return false;
    }
    if (changes.Empty()) return true;
    Connection& c = *_connection;
    auto fail = [&](std::string_view step) {
        engine::Log::Error(fmt::format("Preferences not saved to {}: {} failed: {}", _path.string(), step,
                                       sqlite3_errmsg(c.db.get())));
        if (!sqlite3_get_autocommit(c.db.get())) Connection::Run(c.rollback.get());
        return false;
    };

    if (Connection::Run(c.begin.get()) != SQLITE_DONE) return fail("begin");
    if (changes.clearAll && Connection::Run(c.eraseAll.get()) != SQLITE_DONE) return fail("delete all");
    for (const auto& [key, value] : changes.entries) {
        sqlite3_stmt* s = value ? c.upsert.get() : c.erase.get();
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* i = value ? std::get_if<int>(value) : nullptr) sqlite3_bind_int(s, 2, *i);
        else if (const float* f = value ? std::get_if<float>(value) : nullptr) sqlite3_bind_double(s, 2, *f);
        else if (const std::string* text = value ? std::get_if<std::string>(value) : nullptr)
            sqlite3_bind_text64(s, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        if (Connection::Run(s) != SQLITE_DONE) return fail(value ? "write" : "delete");
    }
    if (Connection::Run(c.commit.get()) != SQLITE_DONE) return fail("commit");
    return true;
}

fs::path SqlitePreferenceStore::DefaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = dataHome && fs::path(dataHome).is_absolute() ? fs::path(dataHome)
                                                                  : fs::path(home ? home : ".") / ".local" / "share";
    return base / "dunesprint" / "prefs.sqlite";
}

} // namespace prefs
