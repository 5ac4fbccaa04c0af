/*
 * Runs a server executable as a child process and turns its standard output, read through a pipe,
 * into lines that tests can wait for. The constructor starts it and takes the port from the line
 * that announces it. WaitForLine pulls data in through ReadSome, and the lines stay in `_lines`,
 * so later calls can match them again. Once Kill or StopWith has collected the child, `_pid` is -1
 * and neither signals it again.
 */
#include "tests/apps/dunesprint-server/ServerProcess.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest {

ServerProcess::ServerProcess(const std::string& executable) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy onto standard output comes before the two closes, since file actions run in the
    // order they were added.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // Port 0 lets the system choose a free port, so servers of parallel tests do not collide.
    std::vector<std::string> args{executable, "--port", "0"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, executable.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent has closed its write end, so a read reports the end of output once the child is
    // gone.
    _out = fds[0];
    if (_pid > 0 && WaitForLine("listening on ")) {
        const std::string& first = _lines.back();
        _port = static_cast<std::uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
    }
}

ServerProcess::~ServerProcess() {
    Kill();
    if (_out >= 0) ::close(_out);
}

void ServerProcess::Kill() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
}

bool ServerProcess::Running() {
    if (_pid <= 0) return false;
    int status = 0;
    return ::waitpid(_pid, &status, WNOHANG) == 0;
}

bool ServerProcess::ReadSome(int timeoutMs) {
    pollfd readable{_out, POLLIN, 0};
    if (::poll(&readable, 1, timeoutMs) != 1) return false;
    char buffer[4096];
    const ssize_t n = ::read(_out, buffer, sizeof buffer);
    if (n <= 0) return false;
    // A read can stop in the middle of a line. The rest waits in `_partial`, so "room clo"
    // followed by "sed\n" becomes the single line "room closed".
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
            _lines.push_back(std::move(_partial));
            _partial.clear();
        } else {
            _partial.push_back(buffer[i]);
        }
    }
    return true;
}

bool ServerProcess::WaitForLine(const std::string& text, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::size_t checked = 0;
    while (true) {
        // `checked` keeps its place within one call but starts at 0 in the next. Lines are
        // searched before the time is tested, so text already read is found even with a limit of
        // zero.
        for (; checked < _lines.size(); ++checked)
            if (_lines[checked].find(text) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        ReadSome(static_cast<int>(left.count()));
    }
}

int ServerProcess::StopWith(int signal) {
    if (_pid <= 0) return -1;
    ::kill(_pid, signal);
    int status = 0;
    const pid_t waited = ::waitpid(_pid, &status, 0);
    _pid = -1;
    if (waited <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace apptest
