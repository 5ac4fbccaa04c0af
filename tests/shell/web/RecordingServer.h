#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace shelltest {

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // names as sent
    std::string body;

    int HeaderCount(const std::string& name) const;
    // The first value of the header; empty when absent.
    std::string Header(const std::string& name) const;
};

struct Reply {
    int status = 200;
    std::string body = "{}";
    bool hold = false;  // answer only after Release()
};

// A web server on 127.0.0.1 (free port) that records every request and answers each path from a table.
class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();

    std::string BaseUrl() const;
    void SetReply(const std::string& path, Reply reply);
    std::vector<SeenRequest> Requests() const;
    int RequestCount() const;
    // Lets held answers go out.
    void Release();

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _isReleased = false;
    std::map<std::string, Reply> _replies;
    std::vector<SeenRequest> _requests;
};

// A port on 127.0.0.1 with nothing listening on it.
int UnusedPort();

} // namespace shelltest
