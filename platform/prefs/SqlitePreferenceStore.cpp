#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/engine/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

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

// Why a file could not be opened: `notOurs` when its bytes are not a sound preference store of ours (it is
// moved aside), `heldElsewhere` when another process has it.
struct OpenError {
    bool notOurs = false;
    bool heldElsewhere = false;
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

// Every SQLite file starts with a 100-byte header; a shorter one is what is left of a store cut short.
constexpr off_t kHeaderBytes = 100;

// "file:<path>?immutable=1", the path percent-encoded where a URI would read it otherwise.
std::string ImmutableUri(const fs::path& path) {
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) uri += fmt::format("%{:02X}", c);
        else uri += static_cast<char>(c);
    }
    return uri + "?immutable=1";
}

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : _fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (_fd >= 0) ::close(_fd);
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    ~UniqueFd() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }

private:
    int _fd = -1;
};

// Opens (creating it owner-only, before SQLite sees it) the store file, takes the process lock on it and
// tightens looser modes of an old file, its journal and its shared-memory index. Links are never followed:
// the mode is set on what was opened, and a link at any of the three paths is refused. A file that cannot
// be written is opened for reading (`readOnly`). The returned descriptor holds the lock while it is open.
bool PrepareFile(const fs::path& path, UniqueFd& file, bool& readOnly, OpenError& error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error.message = fmt::format("cannot create its folder: {}", ec.message());
        return false;
    }
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    struct stat status {};
    const bool existed = ::lstat(path.c_str(), &status) == 0;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    readOnly = false;
    if (fd < 0 && existed && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | flags);
        readOnly = fd >= 0;
    }
    if (fd < 0) {
        error.message = errno == ELOOP ? "it is a symbolic link, which is not followed" : std::strerror(errno);
        return false;
    }
    file = UniqueFd(fd);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error.message = "it is not a regular file";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error.heldElsewhere = errno == EWOULDBLOCK;
        error.message = error.heldElsewhere ? "it is in use by another process" : std::strerror(errno);
        return false;
    }
    if (existed && status.st_size < kHeaderBytes) {
        error.notOurs = true;
        error.message = fmt::format("it holds only {} bytes", status.st_size);
        return false;
    }
    if (!readOnly && (status.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)
        engine::Log::Warning(fmt::format("Preference file {}: cannot make it private: {}", path.string(),
                                         std::strerror(errno)));
    for (auto suffix : {"-wal", "-shm"}) {
        const fs::path companion = WithSuffix(path, suffix);
        struct stat link {};
        if (::lstat(companion.c_str(), &link) != 0) continue;
        // SQLite would follow it.
        if (S_ISLNK(link.st_mode)) {
            error.message = fmt::format("{} is a symbolic link, which is not followed", companion.string());
            return false;
        }
        if (readOnly || (link.st_mode & 0777) == 0600) continue;
        UniqueFd journal(::open(companion.c_str(), O_RDWR | flags));
        if (journal.get() >= 0 && ::fstat(journal.get(), &link) == 0 && S_ISREG(link.st_mode))
            (void)::fchmod(journal.get(), 0600);
    }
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
    struct Entry {
        std::string key;
        Value value;
        std::string storedAs; // SQLite's type where the value's own type does not say it
    };
    using Entries = std::vector<Entry>;

    // Opens the file, checks it is ours and sound (creating the table in a new one), reads every entry into
    // `entries` and prepares the statements of Save. When the file is ours but damaged, `entries` gets what
    // could still be read.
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

    // The entries still readable from a store of ours that SQLite refuses to open (cut short, mostly): read
    // from a copy grown back to the size its header gives, up to the first damaged page.
    static Entries Recover(const fs::path& damaged);

    // Declared first, so that it is closed (releasing the process lock) after the database.
    UniqueFd file;
    bool readOnly = false;
    Database db;
    Statement begin, commit, rollback, upsert, erase, eraseAll;
};

std::unique_ptr<SqlitePreferenceStore::Connection> SqlitePreferenceStore::Connection::Open(const fs::path& path,
                                                                                           Entries& entries,
                                                                                           OpenError& error) {
    auto c = std::make_unique<Connection>();
    if (!PrepareFile(path, c->file, c->readOnly, error)) return nullptr;
    sqlite3* raw = nullptr;
    const int mode = c->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &raw, mode | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    c->db.reset(raw);
    if (rc != SQLITE_OK) {
        c->Fail(rc, "open", error);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 250);
    // A read-only file in a folder that cannot be written has no journal index to share: read it as it
    // stands (nothing else can be writing it, as we hold its lock).
    if (c->readOnly && sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        c->db.reset();
        raw = nullptr;
        rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
        c->db.reset(raw);
        if (rc != SQLITE_OK) {
            c->Fail(rc, "open", error);
            return nullptr;
        }
    }

    // Tell whether the file is ours and sound before anything changes it, so a file moved aside keeps its
    // bytes; what a damaged one still holds is read first.
    std::string id, tables, journal, check;
    if (!c->Scalar("PRAGMA application_id", id, error) ||
        !c->Scalar("SELECT count(*) FROM sqlite_schema", tables, error))
        return nullptr;
    const bool fresh = tables == "0";
    Statement select;
    Entries read;
    int ignored = 0;
    if (!fresh) {
        if (id != std::to_string(applicationId)) {
            error = {true, false, "not a preference file of this game"};
            return nullptr;
        }
        if (!c->Prepare("SELECT key, value FROM prefs", select, error, true)) return nullptr;
        const bool checked = c->Scalar("PRAGMA quick_check", check, error);
        if (!c->ReadEntries(select.get(), read, error, ignored) || !checked || check != "ok") {
            if (checked && check != "ok") error.message = "damaged: " + check;
            error.notOurs = true;
            entries = std::move(read);
            return nullptr;
        }
    }
    if (c->readOnly) {
        entries = std::move(read);
        return c;
    }
    if (!c->Scalar("PRAGMA journal_mode=WAL", journal, error) || !c->Exec("PRAGMA synchronous=NORMAL", error))
        return nullptr;
    if (journal != "wal")
        engine::Log::Warning(fmt::format("Preference file {}: journal mode is {}, not wal", path.string(), journal));
    if (fresh &&
        (!c->Exec(fmt::format("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                              "value) WITHOUT ROWID; PRAGMA application_id={}; COMMIT",
                              applicationId)
                      .c_str(),
                  error) ||
         !c->Prepare("SELECT key, value FROM prefs", select, error, true) ||
         !c->ReadEntries(select.get(), read, error, ignored)))
        return nullptr;

    if (!c->Prepare("BEGIN IMMEDIATE", c->begin, error) || !c->Prepare("COMMIT", c->commit, error) ||
        !c->Prepare("ROLLBACK", c->rollback, error) ||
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
            if (std::in_range<int>(value)) entries.push_back({std::move(key), static_cast<int>(value), {}});
            else ++ignored;
            break;
        }
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(s, 1);
            if (!std::isfinite(value) || std::abs(value) <= std::numeric_limits<float>::max())
                entries.push_back({std::move(key), static_cast<float>(value), {}});
            else ++ignored;
            break;
        }
        case SQLITE_NULL: // SQLite keeps a NaN as NULL
            entries.push_back({std::move(key), std::numeric_limits<float>::quiet_NaN(), "NULL"});
            break;
        default: {
            const bool blob = sqlite3_column_type(s, 1) == SQLITE_BLOB;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
            entries.push_back({std::move(key), bytes ? std::string(bytes, size) : std::string(), blob ? "a blob" : ""});
        }
        }
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE || Fail(rc, "reading the preferences", error);
}

SqlitePreferenceStore::Connection::Entries SqlitePreferenceStore::Connection::Recover(const fs::path& damaged) {
    constexpr std::uintmax_t kLargestRecovered = 256u << 20;
    std::string bytes;
    {
        std::ifstream in(damaged, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (bytes.size() < static_cast<std::size_t>(kHeaderBytes)) return {};
    auto bigEndian = [&](std::size_t offset, int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    const std::uint32_t pageBytes = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    const std::uintmax_t wholeBytes = std::uintmax_t{pageBytes} * bigEndian(28, 4);
    if (bigEndian(68, 4) != static_cast<std::uint32_t>(applicationId) || wholeBytes > kLargestRecovered) return {};
    if (bytes.size() < wholeBytes) bytes.resize(wholeBytes, '\0');
    bytes[18] = bytes[19] = 1; // a rollback journal: the copy is read alone, without shared memory

    const fs::path copy = WithSuffix(damaged, "-recovering");
    Entries entries;
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return {};
    }
    ::chmod(copy.c_str(), 0600);
    Connection c;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    c.db.reset(raw);
    Statement select;
    OpenError ignoredError;
    int ignored = 0;
    if (rc == SQLITE_OK && c.Prepare("SELECT key, value FROM prefs", select, ignoredError))
        (void)c.ReadEntries(select.get(), entries, ignoredError, ignored);
    select.reset();
    c.db.reset();
    std::error_code ec;
    for (auto suffix : {"", "-journal"}) fs::remove(WithSuffix(copy, suffix), ec);
    return entries;
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path path) : _path(std::move(path)) {
    Connection::Entries entries;
    OpenError error;
    _connection = Connection::Open(_path, entries, error);
    if (!_connection && error.notOurs) {
        std::string why;
        // What a damaged store of ours still held goes into the fresh one.
        Connection::Entries recovered = std::move(entries);
        entries.clear();
        if (auto aside = MoveAside(_path, why)) {
            if (recovered.empty()) recovered = Connection::Recover(*aside);
            engine::Log::Error(fmt::format(
                "Preference file {} is not readable ({}); moved to {}, {}", _path.string(), error.message,
                aside->string(),
                recovered.empty() ? std::string("starting with defaults")
                                  : fmt::format("starting a new one with the {} entries still readable", recovered.size())));
            error = {};
            _connection = Connection::Open(_path, entries, error);
        } else {
            error.message += "; could not move it aside: " + why;
            recovered.clear();
        }
        for (auto& entry : recovered) {
            if (auto* i = std::get_if<int>(&entry.value)) SetInt(entry.key, *i);
            else if (auto* f = std::get_if<float>(&entry.value)) SetFloat(entry.key, *f);
            else SetString(entry.key, std::get<std::string>(std::move(entry.value)));
        }
        if (_connection && !recovered.empty()) (void)Save();
    }
    _heldElsewhere = error.heldElsewhere;
    if (!_connection) {
        engine::Log::Error(fmt::format("Preference file {} could not be opened ({}); preferences are kept in memory only",
                                       _path.string(), error.message));
        return;
    }
    if (_connection->readOnly)
        engine::Log::Error(fmt::format("Preference file {} is read-only: the profile is read from it, but progress "
                                       "cannot be saved",
                                       _path.string()));
    for (auto& entry : entries) Restore(std::move(entry.key), std::move(entry.value), entry.storedAs);
}

bool SqlitePreferenceStore::IsReadOnly() const { return _connection && _connection->readOnly; }

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (HasUnsavedChanges()) (void)Save();
}

bool SqlitePreferenceStore::Persist(const Changes& changes) {
    if (!_connection) {
        engine::Log::Error(fmt::format("Preferences not saved: {} is not open", _path.string()));
        return false;
    }
    if (changes.Empty()) return true;
    if (_connection->readOnly) {
        // Said once: the opening line already told the player.
        if (!std::exchange(_readOnlyReported, true))
            engine::Log::Error(fmt::format("Preferences not saved: {} is read-only", _path.string()));
        return false;
    }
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
