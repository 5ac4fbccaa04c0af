#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

struct GameProcessResult {
    int exitCode = -1;  // -1 when it did not exit by itself in time
    std::string out;    // standard output
    std::string err;    // standard error (the game's log)
};

// Runs the game executable with `args` to its end (killed after `maxSeconds`), its output kept in
// files under `dir`. No shell is involved.
GameProcessResult RunGameProcess(const std::filesystem::path& dir, std::vector<std::string> args, int maxSeconds = 180);

// The same, started without waiting, so that several games can play together; `name` keeps its output
// files apart in `dir`. A game still running when this goes is killed.
class RunningGame {
public:
    RunningGame(const std::filesystem::path& dir, const std::string& name, std::vector<std::string> args);
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // What it printed on standard output so far.
    std::string OutSoFar() const;
    // Waits for its end (killed after `maxSeconds`).
    GameProcessResult Wait(int maxSeconds = 180);
    // Kills it at once (SIGKILL, as a crash or a pulled plug would end it) and reaps it.
    void Kill();

private:
    std::filesystem::path _out, _err;
    int _pid = -1;
};

// The lines of a JSON-lines file (the journal).
std::vector<std::string> ReadLines(const std::filesystem::path& file);

} // namespace apptest
