/*
 * Starts the game executable with its standard output on a pipe and its standard error in a file,
 * then lets a test read, signal and reap it. Bytes that arrive after a newline wait in a buffer
 * for the next read. Once the child is reaped, a flag stops further signals, because the system
 * may then give its process id to another program.
 */
#include "tests/apps/dunesprint/LiveGame.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace dunesprint_testing {

using Clock = std::chrono::steady_clock;

LiveGame::LiveGame(std::vector<std::string> args, const std::filesystem::path& stderrFile) {
    int fds[2];
    // Both ends close on exec, so the child keeps just the dup2 copy on its standard output; end
    // of file can then arrive when the game exits.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), DUNESPRINT_EXE);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, DUNESPRINT_EXE, &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    _out = fds[0];
}

LiveGame::~LiveGame() {
    if (_pid > 0 && !_ended) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0) ::close(_out);
}

std::optional<std::string> LiveGame::NextLine(std::chrono::milliseconds patience) {
    const auto giveUp = Clock::now() + patience;
    while (true) {
        if (auto end = _buffer.find('\n'); end != std::string::npos) {
            std::string line = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            return line;
        }
        // Computed anew on each pass, so partial lines or an interrupted poll cannot stretch the
        // total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        if (_out < 0 || left <= 0) return std::nullopt;
        pollfd readable{_out, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        _buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void LiveGame::Signal(int signal) const {
    if (_pid > 0 && !_ended) ::kill(_pid, signal);
}

int LiveGame::Wait(std::chrono::milliseconds patience) {
    if (_pid <= 0) return -1;
    const auto giveUp = Clock::now() + patience;
    int status = 0;
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
        if (Clock::now() > giveUp) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            _ended = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _ended = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A game ended by SIGKILL (9) gives 137, by SIGTERM (15) 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace dunesprint_testing
