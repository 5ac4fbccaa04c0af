#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace webservice {

struct StandInOptions {
    std::string databasePath;        // SQLite file; ":memory:" for a throw-away store
    int port = 0;                    // 0: any free port
    std::size_t maxBodyBytes = 16 * 1024;
    int leaderboardSize = 100;       // entries answered by "/api/leaderboard"
    bool logRequests = false;        // one line per request on standard error (no headers, no bodies)
    std::string configPath{};        // served under "/configs/<file>"; empty: no configuration (404)
    int answerDelayMilliseconds = 0; // every answer held this long: a slow service for tests
};

struct StartResult {
    bool ok = false;
    std::string error;
};

// A local stand-in of the game's web service on 127.0.0.1: device sign-in, name change,
// leaderboard and points registration, with the game's JSON records. Every call but the sign-in
// needs "Authorization: bearer <token>" (401 otherwise); malformed requests get 400.
class WebServiceStandIn {
public:
    explicit WebServiceStandIn(StandInOptions options);
    ~WebServiceStandIn();  // stops
    WebServiceStandIn(const WebServiceStandIn&) = delete;
    WebServiceStandIn& operator=(const WebServiceStandIn&) = delete;

    // Opens the store, binds and serves from a thread of its own.
    [[nodiscard]] StartResult Start();
    // The bound port, once started.
    int Port() const;
    // Idempotent; waits for requests in progress.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace webservice
