// Game processes against a started dunesprint-server, played through the menu's buttons: three choose quick
// play and race in one room; a private room refuses a wrong password and admits the right one; a room's
// master kicks the last player to come in from the room panel; a lost service leaves a usable menu.
#include "tests/apps/dunesprint-server/ServerProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves the declaration of environ to the program; it is passed on so that the games
// inherit the environment of the test.
extern char** environ;

namespace {

// The game with `args`, its standard output in `out`; the pid, or -1.
pid_t StartGame(std::vector<std::string> args, const std::filesystem::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties a file left from an earlier run, so LastLine and Printed see this run's
    // output only.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), DUNESPRINT_EXE);
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, so `args` must not change between here and the
    // spawn. The program path was inserted before this loop for that reason, and it becomes
    // argv[0].
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number and does not promise a usable pid on failure, hence the
    // reset to -1 that callers test for.
    if (posix_spawn(&pid, DUNESPRINT_EXE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// With "--summary" the tests take the last non-empty line of a game's output as its summary. The
// result is empty when the file is missing or has no such line, and the searches for expected text
// then fail.
std::string LastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

TEST(QuickplayRunTest, ThreePlayersMeetInOneRoomAndFollowTheMastersRace) {
    apptest::ServerProcess server(DUNESPRINT_SERVER_EXE);
    ASSERT_NE(server.port(), 0);
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("quickplay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<pid_t> games;
    // All three games are started before the first is waited for, since they have to be in the
    // room together. Each gets its own preferences file, seed and output file.
    for (int i = 1; i <= 3; ++i)
        games.push_back(StartGame({"--headless", "--prefs", (dir / ("prefs" + std::to_string(i) + ".sqlite")).string(),
                                   "--seed", std::to_string(i), "--web-service", "http://127.0.0.1:9", "--multiplayer",
                                   "127.0.0.1:" + std::to_string(server.port()), "--autoplay", "quickplay", "--summary"},
                                  dir / ("out" + std::to_string(i) + ".txt")));
    for (pid_t pid : games) {
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int masters = 0;
    std::string room;
    for (int i = 1; i <= 3; ++i) {
        const std::string summary = LastLine(dir / ("out" + std::to_string(i) + ".txt"));
        SCOPED_TRACE(summary);
        const auto at = summary.find("\"room\":\"Room_");
        ASSERT_NE(at, std::string::npos);
        // The offset 8 is the length of "room":" with its quotes, so the name starts at at + 8 and
        // ends before the next quote. For "room":"Room_12" found at 0, the closing quote is at 15
        // and the length is 15 - 0 - 8 = 7, which gives Room_12.
        const std::string name = summary.substr(at + 8, summary.find('"', at + 8) - at - 8);
        if (room.empty()) room = name;
        // The first summary sets the name and the other two must match it, which shows that quick
        // play did not open a second room.
        EXPECT_EQ(name, room);
        EXPECT_NE(summary.find("\"scene\":\"GameScene\""), std::string::npos);
        // Cuts from "players":[ to the first ']' of the whole summary, so this relies on no other
        // array closing earlier in the line. Three names are separated by two commas, and a name
        // containing a comma would upset the count.
        const auto players = summary.substr(summary.find("\"players\":["), summary.find(']') - summary.find("\"players\":["));
        EXPECT_EQ(std::count(players.begin(), players.end(), ','), 2); // three names
        if (summary.find("\"master\":true") != std::string::npos) ++masters;
    }
    // Each game reports for itself whether it is the master, so the sum catches both a room
    // without one and a room where two claim it.
    EXPECT_EQ(masters, 1);
    EXPECT_TRUE(server.WaitForLine("room \"" + room + "\" closed"));
    std::filesystem::remove_all(dir);
}

int WaitExit(pid_t pid) {
    int status = 0;
    // The pid is tested first because waitpid treats 0 and -1 as "some child", which could collect
    // a different game. A game that never started, or that a signal ended, gives -1 and so differs
    // from each exit code.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(PrivateRoomRunTest, AWrongPasswordIsRefusedWithTheBannerAndTheRightOneGetsIn) {
    apptest::ServerProcess server(DUNESPRINT_SERVER_EXE);
    ASSERT_NE(server.port(), 0);
    const auto dir = std::filesystem::temp_directory_path() / ("private-room-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // `who` names both the preferences file and the output file, so the games share neither, and
    // the summaries can be found by name below.
    auto game = [&](const std::string& who, const std::string& scenario, const std::string& password) {
        return StartGame({"--headless", "--prefs", (dir / (who + ".sqlite")).string(), "--web-service",
                          "http://127.0.0.1:9", "--multiplayer", "127.0.0.1:" + std::to_string(server.port()),
                          "--autoplay", scenario, "--room", "Oasis", "--password", password, "--summary"},
                         dir / (who + ".txt"));
    };
    const pid_t host = game("host", "private-host", "abc123");
    // The joiners may start only when the room exists; otherwise a refusal could come from a
    // missing room and not from the password.
    ASSERT_TRUE(server.WaitForLine("room \"Oasis\" created"));
    // A refused join is an expected end of this scenario, so the game still exits with 0 and only
    // its summary tells the two joiners apart. They run one after the other while the host stays
    // in the room.
    EXPECT_EQ(WaitExit(game("wrong", "private-join", "abc124")), 0);
    EXPECT_EQ(WaitExit(game("right", "private-join", "abc123")), 0);
    EXPECT_EQ(WaitExit(host), 0);

    const std::string wrong = LastLine(dir / "wrong.txt");
    EXPECT_NE(wrong.find("\"refused\":\"FAILED TO JOIN THE ROOM\""), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("\"room\":\"\""), std::string::npos) << wrong;
    const std::string right = LastLine(dir / "right.txt");
    EXPECT_NE(right.find("\"room\":\"Oasis\""), std::string::npos) << right;
    EXPECT_NE(right.find("\"master\":false"), std::string::npos) << right;
    EXPECT_NE(right.find("\"scene\":\"GameScene\""), std::string::npos) << right;
    const std::string hosted = LastLine(dir / "host.txt");
    // The whole array is compared, so an additional player, such as the refused one, would fail
    // the test too.
    EXPECT_NE(hosted.find("\"players\":[\"Host\",\"Joiner\"]"), std::string::npos) << hosted;
    EXPECT_NE(hosted.find("\"master\":true"), std::string::npos) << hosted;
    // The service refused the wrong password itself, and never wrote a password down.
    EXPECT_TRUE(server.WaitForLine("refused room \"Oasis\": wrong password"));
    // "abc12" is the common beginning of "abc123" and "abc124", so one search covers both
    // passwords. It looks at the lines that the WaitForLine calls have read up to here.
    for (const auto& line : server.lines()) EXPECT_EQ(line.find("abc12"), std::string::npos) << line;
    std::filesystem::remove_all(dir);
}

// Opens the file anew on each call, so it can be used to poll the output of a game that is still
// running. A file that does not exist yet counts as not printed.
bool Printed(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(KickRunTest, TheMasterKicksTheLastPlayerToComeInWhoLandsInTheLobbyWithTheBanner) {
    apptest::ServerProcess server(DUNESPRINT_SERVER_EXE);
    ASSERT_NE(server.port(), 0);
    const auto dir = std::filesystem::temp_directory_path() / ("kick-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto game = [&](const std::string& who, const std::string& scenario) {
        return StartGame({"--headless", "--prefs", (dir / (who + ".sqlite")).string(), "--web-service",
                          "http://127.0.0.1:9", "--multiplayer", "127.0.0.1:" + std::to_string(server.port()),
                          "--autoplay", scenario, "--room", "Kasbah", "--password", "dune42", "--name", who,
                          "--summary"},
                         dir / (who + ".txt"));
    };
    const pid_t host = game("Host", "kick");
    ASSERT_TRUE(server.WaitForLine("room \"Kasbah\" created"));
    const pid_t early = game("Early", "private-join");
    // Early has to be in the room before Late is started, since the scenario kicks whoever came in
    // last. "as player 2" confirms the order: the host is 1 and Late follows.
    ASSERT_TRUE(server.WaitForLine("(Early) joined room \"Kasbah\" as player 2"));
    const pid_t late = game("Late", "private-join");
    EXPECT_EQ(WaitExit(late), 0);
    EXPECT_EQ(WaitExit(early), 0);
    EXPECT_EQ(WaitExit(host), 0);

    const std::string kicked = LastLine(dir / "Late.txt");
    SCOPED_TRACE(kicked);
    EXPECT_NE(kicked.find("\"kicked\":true"), std::string::npos);
    EXPECT_NE(kicked.find("\"banner\":\"YOU HAVE BEEN KICKED FROM THE ROOM!\""), std::string::npos);
    EXPECT_NE(kicked.find("\"room\":\"\""), std::string::npos);
    // Only the end of the scene's name with its closing quote is matched, so a folder in front of
    // it makes no difference.
    EXPECT_NE(kicked.find("MainMenu.scene\""), std::string::npos);
    const std::string stayed = LastLine(dir / "Early.txt");
    EXPECT_NE(stayed.find("\"kicked\":false"), std::string::npos) << stayed;
    // The host came in first but stands second here, so the summary does not list players in order
    // of arrival, unlike the room panel's "Host, Early" below.
    EXPECT_NE(stayed.find("\"players\":[\"Early\",\"Host\"]"), std::string::npos) << stayed;
    EXPECT_NE(stayed.find("\"scene\":\"GameScene\""), std::string::npos) << stayed;
    const std::string master = LastLine(dir / "Host.txt");
    EXPECT_NE(master.find("\"players\":[\"Early\",\"Host\"]"), std::string::npos) << master;
    EXPECT_NE(master.find("\"master\":true"), std::string::npos) << master;
    // What the master saw on the way: three lines, the kick panel's question, two lines.
    EXPECT_TRUE(Printed(dir / "Host.txt", "the room panel shows Host, Early, Late"));
    EXPECT_TRUE(Printed(dir / "Host.txt", "the kick panel asks: Kick Player Late?"));
    EXPECT_TRUE(Printed(dir / "Host.txt", "kicked Late, the room panel shows Host, Early"));
    EXPECT_TRUE(server.WaitForLine("(Late) left room \"Kasbah\" (kicked)"));
    std::filesystem::remove_all(dir);
}

TEST(ServiceLossRunTest, BothPlayersOfARoomReturnToTheMenuWithTheBannerAndRaceOfflineFromItWhenTheServiceDies) {
    apptest::ServerProcess server(DUNESPRINT_SERVER_EXE);
    ASSERT_NE(server.port(), 0);
    const auto dir = std::filesystem::temp_directory_path() / ("service-loss-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto game = [&](const std::string& who, const std::string& scenario) {
        return StartGame({"--headless", "--prefs", (dir / (who + ".sqlite")).string(), "--web-service",
                          "http://127.0.0.1:9", "--multiplayer", "127.0.0.1:" + std::to_string(server.port()),
                          "--autoplay", scenario, "--room", "Mirage", "--password", "dune42", "--until-service-lost",
                          "--summary"},
                         dir / (who + ".txt"));
    };
    const pid_t host = game("host", "private-host");
    ASSERT_TRUE(server.WaitForLine("room \"Mirage\" created", std::chrono::seconds(60)));
    const pid_t joiner = game("joiner", "private-join");
    // One limit of 120 seconds for both games together. Their own output is polled, because the
    // server can report a join before the game has reached its waiting state.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(Printed(dir / "host.txt", "waiting in the room") && Printed(dir / "joiner.txt", "waiting in the room")) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop also ends when the time is up, so both conditions are asserted before the server is
    // killed. Killing it earlier would test a failed join and not a lost room.
    ASSERT_TRUE(Printed(dir / "host.txt", "waiting in the room"));
    ASSERT_TRUE(Printed(dir / "joiner.txt", "waiting in the room"));
    // SIGKILL cannot be caught, so the server sends no farewell and the games have to notice the
    // loss themselves.
    server.Kill();

    EXPECT_EQ(WaitExit(host), 0);
    EXPECT_EQ(WaitExit(joiner), 0);
    // The list holds plain C strings; declaring `who` as std::string converts each one, which the
    // concatenations below need.
    for (const std::string who : {"host", "joiner"}) {
        const std::string summary = LastLine(dir / (who + ".txt"));
        SCOPED_TRACE(who + ": " + summary);
        // Matched up to "REASON: " only, so the wording of the reason is left open.
        EXPECT_NE(summary.find("\"lost\":\"DISCONNECTED. REASON: "), std::string::npos);
        EXPECT_NE(summary.find("MainMenu.scene\""), std::string::npos);
        EXPECT_NE(summary.find("\"room\":\"\""), std::string::npos);
        // The menu answers: through it the player starts an offline race.
        EXPECT_NE(summary.find("\"afterLoss\":\"offline race in GameScene\""), std::string::npos);
        // These two expect npos: neither phrase may occur in the summary.
        EXPECT_EQ(summary.find("does not answer"), std::string::npos);
        EXPECT_EQ(summary.find("gave up"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
