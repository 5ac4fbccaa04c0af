/*
 * Keeps players in SQLite and issues the random tokens that identify them. SignIn turns a device
 * identifier into a token, FindPlayer turns that token into a row id, and the remaining methods
 * take that id to change the name, add points or mark the caller's own leaderboard entry. Every
 * query goes through the Statement wrapper, and a mutex held for the whole call serializes the use
 * of the one connection.
 */
#include "apps/dunesprint-web/PlayerStore.h"

#include "apps/dunesprint-web/Database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdint>
#include <cstdio>

namespace webservice {
namespace {

// One prepared statement; values are bound, never spliced into the SQL text.
class Statement {
public:
    // A failed prepare leaves the statement null: Bind then does nothing and Step returns
    // SQLITE_ERROR, so callers need to check only the result of Step.
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) _stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return _stmt != nullptr; }
    Statement& Bind(int index, std::string_view text) {
        if (_stmt) sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        if (_stmt) sqlite3_bind_int64(_stmt, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    // Int and Text may be called only after Step has returned SQLITE_ROW, as they do not check for
    // a null statement or a missing row.
    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }
    const char* Error() const { return sqlite3_errmsg(_db); }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

// The UNIQUE columns make a repeated device or token fail the INSERT, which SignIn relies on. The
// index has the same order as the Leaderboard query, so the top entries can be read without
// sorting the table.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    id INTEGER PRIMARY KEY,
    device_id TEXT NOT NULL UNIQUE,
    token TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT '',
    points INTEGER  -- NULL until the first registration: only ranked players are listed
);
CREATE INDEX IF NOT EXISTS players_by_points ON players (points DESC, id ASC);
)sql";

} // namespace

std::optional<std::string> RandomToken() {
    std::array<unsigned char, 32> bytes{};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t filled = 0;
    // A read may deliver fewer bytes than asked, so it continues from what is filled; an error or
    // end of file leaves the count short and the token is refused below.
    while (filled < bytes.size()) {
        const auto n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (filled != bytes.size()) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High half first: byte 0xA7 becomes "a7", so 32 bytes give 64 digits.
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 0x0F]);
    }
    return token;
}

std::unique_ptr<PlayerStore> PlayerStore::Open(const std::string& path, std::string& error) {
    if (path != ":memory:") {
        // Tokens are credentials: the file is for its owner only. The mode is set on what was opened,
        // and a link is never followed, so no other file can be made the database or have its mode changed.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            error = errno == ELOOP ? path + " is a symbolic link; give the database's own path" : "cannot open " + path;
            return nullptr;
        }
        struct stat info {};
        // Checks the open descriptor, not the path, so the answer holds for the very file whose
        // mode is set next.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            error = path + " is not a regular file";
            return nullptr;
        }
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // NOFOLLOW again: the path could have been swapped for a link since.
    sqlite3* db = OpenDatabase(path, kSchema, error);
    if (!db) return nullptr;
    return std::unique_ptr<PlayerStore>(new PlayerStore(db));
}

// Each method's Statement is finalized before the method returns, so none is left open to make
// this close fail.
PlayerStore::~PlayerStore() { sqlite3_close(_db); }

std::optional<std::string> PlayerStore::SignIn(const std::string& deviceId) {
    // Held across lookup and insert, so two simultaneous sign-ins of one new device cannot both
    // miss the row and then collide on device_id.
    std::lock_guard lock(_mutex);
    {
        // The inner block finalizes the lookup before any insert begins.
        Statement find(_db, "SELECT token FROM players WHERE device_id = ?1");
        find.Bind(1, deviceId);
        if (find.Step() == SQLITE_ROW) return find.Text(0);
    }
    // A clash of two random 256-bit tokens is not expected; a second draw settles it anyway.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto token = RandomToken();
        if (!token) return std::nullopt;
        Statement insert(_db, "INSERT INTO players (device_id, token) VALUES (?1, ?2)");
        insert.Bind(1, deviceId).Bind(2, *token);
        if (insert.Step() == SQLITE_DONE) return token;
        std::fprintf(stderr, "[dunesprint-web] sign-in failed: %s\n", insert.Error());
    }
    return std::nullopt;
}

std::optional<std::int64_t> PlayerStore::FindPlayer(std::string_view token) {
    // An empty token means a missing or malformed one, so it is refused without a query.
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(_mutex);
    Statement find(_db, "SELECT id, token FROM players WHERE token = ?1");
    find.Bind(1, token);
    // SQL text comparison stops at an embedded NUL: the stored token must equal the one given byte for byte.
    if (find.Step() == SQLITE_ROW && find.Text(1) == token) return find.Int(0);
    return std::nullopt;
}

bool PlayerStore::SetName(std::int64_t player, const std::string& name) {
    std::lock_guard lock(_mutex);
    Statement update(_db, "UPDATE players SET name = ?1 WHERE id = ?2");
    update.Bind(1, name).Bind(2, player);
    // True means the statement ran; an id that matches no row also ends in SQLITE_DONE.
    return update.Step() == SQLITE_DONE;
}

bool PlayerStore::AddPoints(std::int64_t player, std::int32_t points) {
    std::lock_guard lock(_mutex);
    // The sum is done in 64 bits before the cap: NULL plus 50 gives 50, and 2147483600 plus 100
    // gives 2147483647. Registering 0 points still turns NULL into 0, which puts the player on the
    // leaderboard.
    Statement update(_db, "UPDATE players SET points = MIN(COALESCE(points, 0) + ?1, 2147483647) WHERE id = ?2");
    update.Bind(1, static_cast<std::int64_t>(points)).Bind(2, player);
    return update.Step() == SQLITE_DONE;
}

std::optional<std::vector<LeaderboardEntry>> PlayerStore::Leaderboard(std::int64_t player, int limit) {
    std::lock_guard lock(_mutex);
    Statement list(_db,
                   "SELECT id, name, points FROM players WHERE points IS NOT NULL "
                   "ORDER BY points DESC, id ASC LIMIT ?1");
    list.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<LeaderboardEntry> entries;
    int step = 0;
    while ((step = list.Step()) == SQLITE_ROW) {
        // Stored totals saturate already; the clamp guards a file edited by hand.
        const auto points = std::clamp<std::int64_t>(list.Int(2), INT32_MIN, INT32_MAX);
        entries.push_back({list.Text(1), static_cast<std::int32_t>(points), list.Int(0) == player});
    }
    if (step != SQLITE_DONE) return std::nullopt;
    return entries;
}

} // namespace webservice
