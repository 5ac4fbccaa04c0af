// The game process as the player's machine runs it: killed, stopped by a signal, started twice on one
// store, and given a hostile store.
#include "tests/apps/dunesprint/LiveGame.h"

#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using dunesprint_testing::LiveGame;
namespace fs = std::filesystem;

// Coins in the store before a run; a test compares the final balance with this plus what the game
// reported as banked.
constexpr int kSeededCoins = 1000;

// Each run plays the scripted drift race on the folder's store.
class LiveGameTest : public dunesprint_testing::ServiceFolderTest {
protected:
    // A store holding `coins` (and whatever `more` adds), with nothing else.
    void SeedStore(int coins, const std::function<void(prefs::SqlitePreferenceStore&)>& more = {}) {
        // SQLite keeps recent writes in the -wal file, with -shm as its index. A killed game can
        // leave both behind, and they must not be paired with a new database. Removing a file that
        // does not exist is no error.
        for (auto suffix : {"", "-wal", "-shm"}) fs::remove(Store().string() + suffix);
        // The store object goes out of scope before the test starts the game; a store still held
        // open would make the game refuse to run.
        prefs::SqlitePreferenceStore store(Store());
        store.SetInt("Currency", coins);
        if (more) more(store);
        ASSERT_TRUE(store.Save());
    }
    int StoredCoins() {
        prefs::SqlitePreferenceStore store(Store());
        EXPECT_TRUE(store.IsOpen());
        // The fallback of -1 lies below every expected balance, so a lost key fails the coin
        // checks instead of passing for an empty purse.
        return store.GetInt("Currency", -1);
    }
    std::unique_ptr<LiveGame> StartDrift() {
        return std::make_unique<LiveGame>(
            std::vector<std::string>{"--headless", "--autoplay", "drift", "--summary", "--prefs", Store().string(),
                                     "--web-service", ServiceUrl()},
            Log());
    }
    // Lines up to the one saying drift `n` is banked; the coins of every banked drift are added to `coins`.
    static bool ReadUntilBanked(LiveGame& game, int n, int& coins) {
        // Other output lines are skipped without being counted. Each line gets its own two
        // minutes, and the coins are added to the caller's total, which therefore has to start at
        // 0.
        for (int banked = 0; banked < n;) {
            auto line = game.NextLine();
            if (!line) return false;
            int drift = 0, points = 0, gained = 0;
            // A result of 3 means that all three numbers were read: "drift 2 banked: 340 points,
            // 17 coins" adds 17.
            if (std::sscanf(line->c_str(), "drift %d banked: %d points, %d coins", &drift, &points, &gained) == 3) {
                coins += gained;
                ++banked;
            }
        }
        return true;
    }
    std::string LogText() {
        std::ifstream in(Log());
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path Store() const { return dir / "prefs.sqlite"; }
    fs::path Log() const { return dir / "game.log"; }
};

TEST_F(LiveGameTest, AKillAtAnyMomentAfterABankedDriftKeepsItsCoins) {
    // The seed appears in a failure message, so that the same drift counts and delays can be drawn
    // again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SeedStore(kSeededCoins);
        auto game = StartDrift();
        ASSERT_TRUE(game->Started());
        int banked = 0;
        const int drifts = std::uniform_int_distribution<int>(1, 3)(random);
        ASSERT_TRUE(ReadUntilBanked(*game, drifts, banked)) << LogText();
        // Up to 20 ms of random delay spreads the kill over different moments after the banked
        // line, including ones when the game may be writing.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        game->Signal(SIGKILL);
        // Reaps the killed process, so that it no longer holds the store when the balance is read.
        game->Wait();
        // At least, not exactly: the game may bank another drift between the last line read and
        // the kill. With 15 and 20 coins read, 1035 is the least allowed.
        EXPECT_GE(StoredCoins(), kSeededCoins + banked) << drifts << " drifts banked";
    }
}

TEST_F(LiveGameTest, TermOrInterruptMidRaceEndsTheGameCleanlyWithTheStoreSaved) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SeedStore(kSeededCoins);
        auto game = StartDrift();
        int banked = 0;
        ASSERT_TRUE(ReadUntilBanked(*game, 1, banked)) << LogText();
        game->Signal(signal);
        // Exit status 0 shows that the game handled the signal itself; the default action would
        // give 143 for SIGTERM and 130 for SIGINT.
        EXPECT_EQ(game->Wait(), 0) << LogText();
        EXPECT_GE(StoredCoins(), kSeededCoins + banked);
        const std::string log = LogText();
        EXPECT_NE(log.find("Dunesprint stopped after"), std::string::npos) << log;
    }
}

TEST_F(LiveGameTest, ASecondGameOnTheSameStoreSaysSoAndLeavesItAlone) {
    SeedStore(kSeededCoins);
    // The test process itself plays the part of the first game by keeping the store open.
    auto holder = std::make_unique<prefs::SqlitePreferenceStore>(Store());
    ASSERT_TRUE(holder->IsOpen());
    auto game = StartDrift();
    EXPECT_EQ(game->Wait(), 1);
    EXPECT_NE(LogText().find("Another Dunesprint is playing on " + Store().string()), std::string::npos) << LogText();
    // The process has already ended, so this finds the end of the pipe: the refused game wrote no
    // full line to standard output.
    EXPECT_FALSE(game->NextLine(std::chrono::milliseconds(100)).has_value());
    // The store must be released first, since StoredCoins opens it again and expects that to work.
    holder.reset();
    EXPECT_EQ(StoredCoins(), kSeededCoins);
}

TEST_F(LiveGameTest, ALoadoutNestedTooDeepCostsNothingOfTheRun) {
    // Balanced brackets make this valid JSON, so the depth of 100000 is the one unusual thing
    // about it; a parser that recurses per level could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    SeedStore(kSeededCoins, [&](prefs::SqlitePreferenceStore& store) { store.SetString("Sandviper", deep); });
    auto game = StartDrift();
    int banked = 0;
    ASSERT_TRUE(ReadUntilBanked(*game, 1, banked)) << LogText();
    // Reading to the end keeps the pipe from filling up and blocking the game, and leaves the
    // summary as the last line.
    std::string last;
    while (auto line = game->NextLine()) last = *line;
    EXPECT_EQ(game->Wait(), 0) << LogText();
    EXPECT_NE(last.find("\"coins\":"), std::string::npos) << last;
    EXPECT_GE(StoredCoins(), kSeededCoins + banked);
}

// Every wait of the scripted player has a limit in game time: a race that cannot start ends the run with
// an error and a failed exit instead of a game spinning for ever.
TEST_F(LiveGameTest, ARaceThatCannotStartEndsTheScriptedRunWithAnError) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(std::getenv("DS_SOURCE_DIR")) / "game" / "assets";
    struct Case {
        const char* name;
        const char* file;      // the asset changed
        const char* contents;  // nullptr: the file is missing
    };
    const Case cases[] = {
        {"no catalogue", "SK_PlayerCars.json", nullptr},
        {"an empty catalogue", "SK_PlayerCars.json", R"({"playerCars":[]})"},
        {"an unknown car", "SK_PlayerCars.json", R"({"playerCars":[{"car":"Player Cars/No Such Car","price":0}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = dir / "assets";
        // Each case starts from a new copy of the shipped assets, so the change made by the case
        // before does not carry over.
        fs::remove_all(assets);
        fs::copy(shipped, assets);
        if (c.contents) {
            std::ofstream(assets / c.file) << c.contents;
        } else {
            fs::remove(assets / c.file);
        }
        ::setenv("DUNESPRINT_ASSETS", assets.c_str(), 1);
        SeedStore(kSeededCoins);
        // The child receives the environment as it is at the spawn, so the variable has to be set
        // before this and may be removed once the game has started.
        auto game = StartDrift();
        const int status = game->Wait(std::chrono::seconds(60));
        ::unsetenv("DUNESPRINT_ASSETS");
        EXPECT_NE(status, 0);
        // Wait returns -1 after killing a game that overran its time. That would satisfy the check
        // for a nonzero status, so it is ruled out separately.
        EXPECT_NE(status, -1) << "still running after a minute";
        EXPECT_NE(LogText().find("[error] Autoplay: "), std::string::npos) << LogText();
        EXPECT_EQ(StoredCoins(), kSeededCoins);
    }
}

} // namespace
