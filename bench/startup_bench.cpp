// Process start to the main menu scene active, headless, against the same binary starting in an
// empty first scene (goal: the difference under 100 ms of wall time).
#include "shell/AddressablesManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game once and returns its wall time in seconds, or a negative number on failure.
double RunGame(const std::vector<std::string>& extra) {
    static const std::string prefs = (std::filesystem::temp_directory_path() / "dunesprint-startup-bench.sqlite").string();
    std::vector<std::string> args = {DS_DUNESPRINT_BIN, "--headless", "--prefs", prefs, "--frames", "600"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& extra) {
    for (auto _ : state) {
        double seconds = RunGame(extra);
        if (seconds < 0) {
            state.SkipWithError("the game did not run");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartToMainMenu(benchmark::State& state) {
    Measure(state, {"--stop-at-scene", std::string(Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS)});
}
void BM_StartInEmptyFirstScene(benchmark::State& state) {
    Measure(state, {"--empty-first-scene", "--stop-at-scene", "EmptyFirstScene"});
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartInEmptyFirstScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
