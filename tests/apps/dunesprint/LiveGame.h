#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dunesprint_testing {

// The real game executable running in a child process: its standard output read line by line as it comes,
// its standard error kept in a file, and signals sent to it by the test.
class LiveGame {
public:
    LiveGame(std::vector<std::string> args, const std::filesystem::path& stderrFile);
    ~LiveGame();  // a process still running is killed
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    bool Started() const { return _pid > 0; }
    // The next line of standard output; none at its end or once `patience` (wall clock) has passed.
    std::optional<std::string> NextLine(std::chrono::milliseconds patience = std::chrono::minutes(2));
    void Signal(int signal) const;
    // Waits (bounded) for the end: the exit status, or 128 + the signal that ended it, or -1.
    int Wait(std::chrono::milliseconds patience = std::chrono::minutes(2));

private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
    bool _ended = false;
};

} // namespace dunesprint_testing
