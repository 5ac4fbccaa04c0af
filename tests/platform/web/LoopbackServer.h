#pragma once
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace webtest {

// What the server saw of the last request to "/echo".
struct Received {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // as parsed by the server
    std::string body;
};

// A cpp-httplib server on 127.0.0.1 and a free port, in its own thread, with routes the web
// client tests need. "/slow" answers only once ReleaseSlow is called; "/hops/N" is N redirects away
// from "/echo"; "/to-https" redirects to "/echo" under https.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    std::string Url(const std::string& path) const;
    std::optional<Received> LastEcho() const;
    int EchoCount() const;
    void ServeImage(std::string bytes);
    void ReleaseSlow();

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _slowReleased = false;
    std::optional<Received> _lastEcho;
    int _echoCount = 0;
    std::string _image;
};

// Answers one connection on 127.0.0.1 with an empty 200 and keeps the request's raw bytes up to
// the end of its headers (cpp-httplib drops headers with empty values, so it cannot show them).
class RawCaptureServer {
public:
    RawCaptureServer();
    ~RawCaptureServer();

    std::string Url(const std::string& path) const;
    // Waits for the capture (bounded); empty when nothing arrived.
    std::string RawRequest();

private:
    int _listenFd = -1;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _captured;
    bool _done = false;
    std::string _raw;
};

// A port on 127.0.0.1 with nothing listening.
int UnusedPort();

} // namespace webtest
