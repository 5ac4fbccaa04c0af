// The dunesprint-web executable as a script would use it.
#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// The executable started with a pipe on its standard output; killed if a test leaves it running.
class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> args) {
        int fds[2];
        // On failure both members keep -1, so Started() is false and the destructor has nothing to
        // do.
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        args.insert(args.begin(), DUNESPRINT_WEB_EXE);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, DUNESPRINT_WEB_EXE, &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
    }

    ~ServiceProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }

    bool Started() const { return _pid > 0; }

    // The first line on standard output (bounded wait); empty when none came.
    std::string FirstLine() {
        std::string line;
        char c = 0;
        // Reads byte by byte so that nothing after the line break is taken from the pipe. The 10
        // second wait applies to each byte, and 200 characters is the longest line returned. A
        // timeout or the end of output returns what has arrived so far.
        while (line.size() < 200) {
            pollfd readable{_out, POLLIN, 0};
            if (::poll(&readable, 1, 10000) != 1 || ::read(_out, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

    // Sends the signal and waits for the exit; the exit code, or -1 when it did not exit normally.
    int StopWith(int signal) {
        ::kill(_pid, signal);
        return Wait();
    }

    int Wait() {
        int status = 0;
        const pid_t waited = ::waitpid(_pid, &status, 0);
        // Once waited for, the pid may be given to another process, so it is cleared to keep the
        // destructor from killing that one.
        _pid = -1;
        if (waited <= 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t _pid = -1;
    int _out = -1;
};

int PortFrom(const std::string& line) {
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) return 0;
    return std::stoi(line.substr(prefix.size()));
}

TEST(DunesprintWebMain, PrintsItsPortServesAndStopsCleanlyOnSignals) {
    // Each signal gets its own process and its own database. `dir` is declared before `process`
    // and therefore destroyed after it, so the directory outlives the process that uses it.
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        standintest::TempDir dir;
        const std::string db = (dir.path() / "players.db").string();
        ServiceProcess process({"--port", "0", "--db", db, "--quiet"});
        ASSERT_TRUE(process.Started());
        const std::string line = process.FirstLine();
        const int port = PortFrom(line);
        // The line is printed on failure, which shows whether nothing came or something unexpected
        // did.
        ASSERT_GT(port, 0) << line;

        standintest::ServiceClient client(port);
        EXPECT_FALSE(client.SignIn("device-1").empty());
        // Without a token in the second argument the leaderboard must answer 401, even though a
        // sign-in has just succeeded on the same client.
        EXPECT_EQ(client.Get("/api/leaderboard", std::nullopt).status, 401);
        // A process ended by the signal itself would give -1, so 0 requires that it handles
        // SIGTERM and SIGINT and exits normally.
        EXPECT_EQ(process.StopWith(signal), 0);
    }
}

TEST(DunesprintWebMain, RefusesBadCommandLines) {
    const std::vector<std::string> cases[] = {
        {"--port", "0"},                             // no database
        {"--port", "70000", "--db", ":memory:"},     // no such port
        {"--port", "zero", "--db", ":memory:"},
    };
    for (const auto& args : cases) {
        // The second argument is the port value, "0", "70000" or "zero", and differs in each case,
        // so it identifies the failing one. 70000 is above 65535, the highest port number.
        SCOPED_TRACE(args[1]);
        ServiceProcess process(args);
        ASSERT_TRUE(process.Started());
        // No signal is sent: the process has to end by itself with an error code. Wait has no time
        // limit, so one that began to serve would keep the test here.
        EXPECT_NE(process.Wait(), 0);
    }
}

} // namespace
