#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace webservice {

struct LeaderboardEntry {
    std::string name;
    std::int32_t points = 0;
    bool isMine = false;
};

// The stand-in's players in one SQLite file: device identifier, token, name and points.
// Every statement binds its values; names and identifiers are stored exactly as received.
// Safe to call from the server's worker threads.
class PlayerStore {
public:
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // Opens or creates the file (readable by its owner only); ":memory:" for a throw-away store.
    [[nodiscard]] static std::unique_ptr<PlayerStore> Open(const std::string& path, std::string& error);

    // The device's token: random on its first sign-in, the same one ever after.
    [[nodiscard]] std::optional<std::string> SignIn(const std::string& deviceId);
    // The player a token belongs to.
    [[nodiscard]] std::optional<std::int64_t> FindPlayer(std::string_view token);
    [[nodiscard]] bool SetName(std::int64_t player, const std::string& name);
    // Adds to the player's total (saturating at the 32-bit maximum) and lists them.
    [[nodiscard]] bool AddPoints(std::int64_t player, std::int32_t points);
    // Players with registered points, most points first; ties keep the order of first sign-in.
    [[nodiscard]] std::optional<std::vector<LeaderboardEntry>> Leaderboard(std::int64_t player, int limit);

private:
    explicit PlayerStore(sqlite3* db) : _db(db) {}
    std::mutex _mutex;
    sqlite3* _db;  // owned; closed by the destructor
};

// 32 bytes from /dev/urandom as 64 lower-case hex digits; nullopt when it cannot be read.
std::optional<std::string> RandomToken();

} // namespace webservice
