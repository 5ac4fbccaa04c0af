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

// The lines of a JSON-lines file (the journal).
std::vector<std::string> ReadLines(const std::filesystem::path& file);

} // namespace apptest
