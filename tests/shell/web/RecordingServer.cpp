/*
 * Runs an HTTP server on its own thread and answers each request from a table that tests fill in.
 * One handler serves both GET and POST: it records the request, looks up the reply by path and can
 * wait for Release before answering. The mutex guards the table, the recorded requests and the
 * release flag, which are shared by the server's threads and the test thread.
 */
#include "tests/shell/web/RecordingServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace shelltest {

// Names are compared with upper and lower case kept apart, so a test must spell a header as the
// client sent it.
int SeenRequest::HeaderCount(const std::string& name) const { return static_cast<int>(headers.count(name)); }

std::string SeenRequest::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

RecordingServer::RecordingServer() : _server(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        // Stays at its defaults, status 200 and an empty JSON object, when the path has no entry
        // in the table.
        Reply reply;
        {
            std::unique_lock lock(_mutex);
            SeenRequest seen{req.method, req.path, {}, req.body};
            for (const auto& [k, v] : req.headers) seen.headers.emplace(k, v);
            // Recorded before any hold, so a test can wait for RequestCount to rise while the
            // answer is still pending.
            _requests.push_back(std::move(seen));
            if (auto it = _replies.find(req.path); it != _replies.end()) reply = it->second;
            // Waiting gives up the mutex, so other calls go on meanwhile. After 20 seconds the
            // answer goes out anyway, which keeps a forgotten Release from hanging the run.
            if (reply.hold) _released.wait_for(lock, std::chrono::seconds(20), [this] { return _isReleased; });
        }
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    };
    // One request per connection: stopping then never waits for an idle kept-alive connection.
    _server->set_keep_alive_max_count(1);
    _server->Get(".*", handle);
    _server->Post(".*", handle);
    // Binding in the constructor fixes the port before the thread starts, so BaseUrl is valid as
    // soon as the object exists.
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("no loopback port");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // The socket already listens after the bind; the loop only makes stop() well defined.
    for (int i = 0; i < 5000 && !_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingServer::~RecordingServer() {
    // Must come before stopping and joining, because a handler still holding its answer would keep
    // the thread busy.
    Release();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

std::string RecordingServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

void RecordingServer::SetReply(const std::string& path, Reply reply) {
    std::lock_guard lock(_mutex);
    _replies[path] = std::move(reply);
}

// Returns a copy, so the caller can read it while the server goes on recording.
std::vector<SeenRequest> RecordingServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

int RecordingServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_requests.size());
}

// The flag is never cleared again: replies with `hold` set afterwards go out at once.
void RecordingServer::Release() {
    {
        std::lock_guard lock(_mutex);
        _isReleased = true;
    }
    _released.notify_all();
}

// Binding to port 0 makes the system pick a free port, which is read back and then given up. It
// never listens, so a connection is refused. The result is 0 if binding or reading back fails.
int UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace shelltest
