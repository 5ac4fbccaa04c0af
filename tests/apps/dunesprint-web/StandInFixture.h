#pragma once
#include "apps/dunesprint-web/WebServiceStandIn.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace standintest {

struct Answer {
    int status = 0;  // 0 when no answer came
    std::string body;
};

// A folder under the temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Talks to a stand-in on 127.0.0.1:port the way the game does.
class ServiceClient {
public:
    explicit ServiceClient(int port);

    // The token of the device; fails the test when the sign-in does not succeed.
    std::string SignIn(const std::string& deviceId);
    Answer Post(const std::string& path, const std::string& body, const std::optional<std::string>& authorization);
    Answer Get(const std::string& path, const std::optional<std::string>& authorization);

private:
    httplib::Client _client;
};

// Sends `request` as raw bytes on a new connection to 127.0.0.1:port and reads the answer until the
// server closes or `timeoutMs` passes without data. Returns the raw answer; empty when none came.
// A send the server cuts short by closing is not an error: the answer may still be there.
std::string RawExchange(int port, const std::string& request, int timeoutMs = 3000);
// The status of a raw answer ("HTTP/1.1 411 ..." gives 411); 0 when there is none.
int RawStatus(const std::string& answer);

// A connection to 127.0.0.1:port that sends nothing; closed when destroyed.
class IdleConnection {
public:
    explicit IdleConnection(int port);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;
    bool connected() const { return _fd >= 0; }

private:
    int _fd = -1;
};

// A stand-in on a free port with its database in a fresh folder.
class StandInTest : public ::testing::Test {
protected:
    StandInTest();
    // Stops the service and starts a new one on the same database.
    void Restart();
    std::string DatabasePath() const { return (dir.path() / "players.db").string(); }

    TempDir dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
    std::unique_ptr<ServiceClient> client;

private:
    void StartService();
};

} // namespace standintest
