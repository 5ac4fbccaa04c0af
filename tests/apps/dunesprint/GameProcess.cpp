/*
 * Starts the game executable as a child process with its output sent to files, and turns its end
 * into an exit code plus the text of those files. The process id doubles as the state: it is
 * positive while a child still has to be reaped and -1 otherwise, and waiting, killing and
 * destruction all test it first.
 */
#include "tests/apps/dunesprint/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace apptest {
namespace {

// A file that can't be opened yields an empty string, not an error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

RunningGame::RunningGame(const std::filesystem::path& dir, const std::string& name, std::vector<std::string> args)
    : _out(dir / (name + ".out")), _err(dir / (name + ".err")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program name goes in before the pointers are collected, because inserting moves the
    // strings and would leave earlier pointers dangling.
    args.insert(args.begin(), DUNESPRINT_EXE);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // On a failed spawn _pid keeps its -1, so Wait returns at once with exit code -1 and empty
    // output.
    if (posix_spawn(&pid, DUNESPRINT_EXE, &actions, nullptr, argv.data(), environ) == 0) _pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

RunningGame::~RunningGame() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
}

// The game may still be writing, so the text can stop in the middle of a line.
std::string RunningGame::OutSoFar() const { return ReadAll(_out); }

void RunningGame::Kill() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // Once reaped, the id may be reused by the system; clearing it keeps the destructor from
    // signalling another process.
    _pid = -1;
}

GameProcessResult RunningGame::Wait(int maxSeconds) {
    GameProcessResult result;
    if (_pid <= 0) return result;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so 0 after the loop means the time ran
    // out.
    while ((done = ::waitpid(_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &status, 0);
    } else if (done == _pid && WIFEXITED(status)) {
        // A child ended by a signal skips this and keeps -1, as one killed at the deadline does.
        result.exitCode = WEXITSTATUS(status);
    }
    _pid = -1;
    result.out = ReadAll(_out);
    result.err = ReadAll(_err);
    return result;
}

GameProcessResult RunGameProcess(const std::filesystem::path& dir, std::vector<std::string> args, int maxSeconds) {
    return RunningGame(dir, "game", std::move(args)).Wait(maxSeconds);
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace apptest
