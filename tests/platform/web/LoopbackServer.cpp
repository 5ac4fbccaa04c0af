#include "tests/platform/web/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace webtest {

LoopbackServer::LoopbackServer() {
    // One request per connection: idle keep-alive connections would hold the server's threads.
    _server.set_keep_alive_max_count(1);
    // Handlers run on the server's threads, so the copy is built first and the lock is held only
    // while it is stored.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
        Received received{req.method, req.path, {}, req.body};
        for (const auto& [name, value] : req.headers) received.headers.emplace(name, value);
        {
            std::lock_guard lock(_mutex);
            _lastEcho = received;
            ++_echoCount;
        }
        // Sending back the parameter i lets a caller with several requests under way match each
        // answer to its request.
        res.set_content(req.has_param("i") ? req.get_param_value("i") : "echo", "text/plain");
    };
    _server.Get("/echo", echo);
    _server.Post("/echo", echo);
    _server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("status body", "text/plain");
    });
    _server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    // "/hops/N" is N redirects away from "/echo".
    _server.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // For example /hops/3 leads to /hops/2, /hops/1 and then /echo, three redirects in all.
        const int left = std::stoi(req.matches[1]);
        res.set_redirect(left <= 1 ? std::string("/echo") : "/hops/" + std::to_string(left - 1));
    });
    // The same server under the other scheme.
    _server.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
        // The port is read when the request is handled, since it is not yet known when the route
        // is registered.
        res.set_redirect("https://127.0.0.1:" + std::to_string(_port) + "/echo");
    });
    _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    _server.Get("/image", [this](const httplib::Request&, httplib::Response& res) {
        // The lock keeps ServeImage from replacing the bytes while they are being copied into the
        // response.
        std::lock_guard lock(_mutex);
        res.set_content(_image, "image/png");
    });
    _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(_mutex);
        // Waiting gives up the mutex, so the other routes keep working meanwhile. The predicate
        // lets a request through at once if the release came first, and the 20 s limit keeps a
        // forgotten release from hanging the server.
        _released.wait_for(lock, std::chrono::seconds(20), [this] { return _slowReleased; });
        res.set_content("late", "text/plain");
    });
    // Binding happens here and not on the thread, so the port is known and Url works as soon as
    // the constructor returns.
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("loopback server could not bind");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so a quick test must not outrun it.
    for (int i = 0; i < 5000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Has to come before stop and join: a handler still waiting in /slow would otherwise hold up
    // the shutdown for as much as 20 s.
    ReleaseSlow();
    _server.stop();
    if (_thread.joinable()) _thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// Returns a copy taken under the lock, so the caller can inspect it while further requests arrive.
// It is empty until the first echo.
std::optional<Received> LoopbackServer::LastEcho() const {
    std::lock_guard lock(_mutex);
    return _lastEcho;
}

int LoopbackServer::EchoCount() const {
    std::lock_guard lock(_mutex);
    return _echoCount;
}

void LoopbackServer::ServeImage(std::string bytes) {
    std::lock_guard lock(_mutex);
    _image = std::move(bytes);
}

void LoopbackServer::ReleaseSlow() {
    {
        // The flag changes under the mutex so that a handler between testing it and going to sleep
        // can't miss the notification.
        std::lock_guard lock(_mutex);
        _slowReleased = true;
    }
    _released.notify_all();
}

namespace {

// Returns a bound socket that does not listen yet; the caller owns it and must close it. The port
// comes back through the reference.
int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free one, and getsockname below reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

// Listening starts before the thread does, so a client may connect right after construction: the
// connection waits in the backlog until it is accepted.
RawCaptureServer::RawCaptureServer() {
    _listenFd = BindLoopback(_port);
    if (::listen(_listenFd, 4) != 0) throw std::runtime_error("listen failed");
    _thread = std::thread([this] {
        std::string raw;
        pollfd waiting{_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) == 1) {
            const int connection = ::accept(_listenFd, nullptr, nullptr);
            if (connection >= 0) {
                char buffer[4096];
                // Reads until the blank line that ends the headers, because one recv may return
                // only part of them. It does not wait for a body, so body bytes are kept only if
                // they arrived with the headers. A timeout, an error or a closed connection ends
                // the loop with what has come so far.
                while (raw.find("\r\n\r\n") == std::string::npos) {
                    pollfd readable{connection, POLLIN, 0};
                    if (::poll(&readable, 1, 10000) != 1) break;
                    const auto n = ::recv(connection, buffer, sizeof(buffer), 0);
                    if (n <= 0) break;
                    raw.append(buffer, static_cast<size_t>(n));
                }
                // The size sent leaves out the terminating zero. MSG_NOSIGNAL keeps a client that
                // has already hung up from ending the test process with SIGPIPE.
                const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                (void)!::send(connection, answer, sizeof(answer) - 1, MSG_NOSIGNAL);
                ::close(connection);
            }
        }
        // Reached after a timeout or a failed accept too, so RawRequest wakes up with partial or
        // empty text instead of waiting out its own limit.
        std::lock_guard lock(_mutex);
        _raw = std::move(raw);
        _done = true;
        _captured.notify_all();
    });
}

RawCaptureServer::~RawCaptureServer() {
    ::shutdown(_listenFd, SHUT_RDWR);  // wakes a thread still waiting for its connection
    // The descriptor is closed only after the join, so the thread can't poll or accept on a number
    // that has since been reused.
    if (_thread.joinable()) _thread.join();
    ::close(_listenFd);
}

std::string RawCaptureServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// Blocks until the capture has ended, at most 20 s; an empty string means that no bytes were
// captured by then.
std::string RawCaptureServer::RawRequest() {
    std::unique_lock lock(_mutex);
    _captured.wait_for(lock, std::chrono::seconds(20), [this] { return _done; });
    return _raw;
}

int UnusedPort() {
    // Filled in by BindLoopback before the socket is closed, so the number outlives the
    // descriptor.
    int port = 0;
    ::close(BindLoopback(port));  // bound but never listened on: connecting is refused
    return port;
}

} // namespace webtest
