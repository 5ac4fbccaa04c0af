#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace apptest {

// dunesprint-server started on a free loopback port, its standard output read line by line; killed if
// a test leaves it running.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& executable);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when it did not start or did not say where it listens.
    std::uint16_t port() const { return _port; }
    bool Running();
    // Reads what it printed until a line containing `text` arrives (true) or the time is up.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
    const std::vector<std::string>& lines() const { return _lines; }
    // Sends the signal and waits; the exit code, or -1 when it did not exit normally.
    int StopWith(int signal);
    void Kill();

private:
    bool ReadSome(int timeoutMs);
    pid_t _pid = -1;
    int _out = -1;
    std::uint16_t _port = 0;
    std::string _partial;
    std::vector<std::string> _lines;
};

} // namespace apptest
