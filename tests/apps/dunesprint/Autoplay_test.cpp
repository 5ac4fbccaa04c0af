// The scripted player as scripts/run starts it: the real executable against a local web service,
// scenario after scenario on one store.
#include "apps/dunesprint/DriftSummary.h"
#include "apps/dunesprint-web/PlayerStore.h"
#include "apps/dunesprint-web/WebServiceStandIn.h"
#include "core/RewardedAdPanel.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_PlayerCars.h"
#include "game/MenuGaragePanels.h"
#include "platform/json/SettingsAssets.h"
#include "platform/json/Json.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include "platform/json/Value.h"
#include "tests/apps/dunesprint/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The drift's summary as the game writes it, and the clips it heard.
struct Summary : app::DriftSummary {
    json::Value sounds; // clip name: times started
};

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> lines; // standard output
};

// Runs the executable with `args` to its end, its standard output collected (bounded wait).
GameRun RunGame(std::vector<std::string> args) {
    GameRun run;
    char pattern[] = "/tmp/ds-autoplay-run-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return run;
    const auto result = apptest::RunGameProcess(pattern, std::move(args), 120);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    run.exitCode = result.exitCode;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        run.lines.push_back(result.out.substr(start, end - start));
    return run;
}

// A fresh folder with a preference store and a web service stand-in that outlive single runs.
class AutoplayRunTest : public dunesprint_testing::ServiceFolderTest {
protected:
    ~AutoplayRunTest() override { json::SettingsAssets::Clear(); }

    GameRun Play(const std::string& scenario) {
        return RunGame({"--headless", "--autoplay", scenario, "--summary", "--seed", "7", "--prefs",
                        (dir / "prefs.sqlite").string(), "--web-service", ServiceUrl()});
    }
    static Summary SummaryOf(const GameRun& run) {
        EXPECT_FALSE(run.lines.empty());
        if (run.lines.empty()) return {};
        auto summary = json::Read<app::DriftSummary>(run.lines.back());
        EXPECT_TRUE(summary.ok()) << run.lines.back();
        if (!summary.ok()) return {};
        Summary s{*summary, {}};
        if (auto document = json::Parse(run.lines.back()); document.ok() && document->contains("sounds"))
            s.sounds = (*document)["sounds"];
        return s;
    }
    static json::Value JsonSummaryOf(const GameRun& run) {
        EXPECT_FALSE(run.lines.empty());
        if (run.lines.empty()) return json::Value::object();
        auto summary = json::Parse(run.lines.back());
        EXPECT_TRUE(summary.ok()) << run.lines.back();
        return summary.ok() ? summary.value() : json::Value::object();
    }
    // The leaderboard entry the service holds for the device that played (points -1 when none).
    webservice::LeaderboardEntry AtTheService() {
        std::string token;
        {
            prefs::SqlitePreferenceStore store(dir / "prefs.sqlite");
            token = store.GetString("AUTH_TOKEN", "");
        }
        const std::string prefix = "bearer ";
        EXPECT_EQ(token.rfind(prefix, 0), 0u);
        service->Stop();
        std::string error;
        auto players = webservice::PlayerStore::Open((dir / "web-service.sqlite").string(), error);
        webservice::LeaderboardEntry none{"", -1, false};
        if (!players) {
            ADD_FAILURE() << error;
            return none;
        }
        auto player = players->FindPlayer(token.substr(std::min(token.size(), prefix.size())));
        if (!player) return none;
        auto board = players->Leaderboard(*player, 10);
        if (!board) return none;
        for (const auto& entry : *board)
            if (entry.isMine) return entry;
        return none;
    }
};

void ExpectAFullDrive(const GameRun& run, const Summary& s) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_GE(s.driftsBanked, 3);
    EXPECT_GE(s.maxMultiplier, 3);
    EXPECT_GE(s.topGear, 3); // out of first gear: drifts in second, the run at the wall in third
    EXPECT_TRUE(s.crashed);
    EXPECT_GT(s.crashClearedPoints, 0);
    EXPECT_TRUE(s.crashKeptCoins);
    EXPECT_TRUE(s.pausedAndResumed);
    EXPECT_TRUE(s.quit);
    // The wall left dents (a hit at drifting speed moves the front by centimetres).
    EXPECT_GT(s.damage.vertices, 100);
    EXPECT_GT(s.damage.maxDisplacement, 0.01f);
    EXPECT_LE(s.damage.maxDisplacement, 0.75f);
    // What the player heard: a crash clip (once: the one wall hit), the menu's and the race's music.
    ASSERT_TRUE(s.sounds.is_object()) << "no sounds in the summary";
    int crashes = 0;
    for (const char* crash : {"crash_metal", "crash_thud"})
        if (s.sounds.contains(crash)) crashes += s.sounds[crash].get<int>();
    EXPECT_EQ(crashes, 1);
    EXPECT_TRUE(s.sounds.contains("menu_theme"));
    EXPECT_TRUE(s.sounds.contains("gameplay_drive") || s.sounds.contains("gameplay_night"));
    // Minutes of driving burn some of the 60 units, never all.
    EXPECT_GT(s.fuelUsed, 0.5f);
    EXPECT_LT(s.fuelUsed, 60.0f);
    // A line per banked drift, before the summary.
    int bankLines = 0;
    for (const auto& line : run.lines) bankLines += line.find(" banked: ") != std::string::npos;
    EXPECT_EQ(bankLines, s.driftsBanked);
    // The leaderboard gets the banked points as they add up before being cut, so never less.
    EXPECT_GE(s.leaderboardPointsRegistered, s.pointsBanked);
    EXPECT_LE(s.leaderboardPointsRegistered, s.pointsBanked + s.driftsBanked);
}

// What a priced step of the garage run costs (negative) or brings, from the names it gives its steps.
int ExpectedChange(const std::string& step, bool itemsOwned) {
    if (step == "rewarded ad") return Orvanta::RewardedAdPanel::kRewardCoins;
    if (step.rfind("buy ", 0) == 0 && step.find(" refused") == std::string::npos) {
        const std::string car = step.substr(4);
        for (const auto& entry : SK_PlayerCars::Instance().playerCars)
            if (entry.CarName() == car) return -entry.price;
        ADD_FAILURE() << "no such car: " << car;
    }
    if (step == "paint Paint Red") return itemsOwned ? 0 : -game::GaragePrices::kPaint;
    if (step == "wheels Wheel Sport") return itemsOwned ? 0 : -game::GaragePrices::kSportWheels;
    if (step.rfind("engine upgrade from level ", 0) == 0) return -game::GaragePrices::kEngineLevel;
    return 0;
}

// The garage run's steps account for every coin: from what the drift left to what the profile holds.
void ExpectEveryCoinAccountedFor(const json::Value& garage, int coinsBefore, bool itemsOwned, int engineLevelBefore) {
    const json::Value& steps = garage["steps"];
    ASSERT_TRUE(steps.is_array() && !steps.empty()) << json::Dump(garage);
    EXPECT_EQ(steps[0]["name"].get<std::string>(), "start");
    int coins = coinsBefore;
    for (const json::Value& step : steps) {
        const std::string name = step["name"].get<std::string>();
        SCOPED_TRACE(name);
        const int change = ExpectedChange(name, itemsOwned);
        EXPECT_EQ(step["coins"].get<int>(), coins + change);
        coins = step["coins"].get<int>();
        if (name.rfind("buy ", 0) == 0 && name.find(" refused") != std::string::npos) {
            // The banner says how many coins are missing for the dearest car.
            const std::string car = name.substr(4, name.size() - 4 - std::string(" refused").size());
            const SK_PlayerCars::SelectablePlayerCars* entry = nullptr;
            for (const auto& e : SK_PlayerCars::Instance().playerCars)
                if (e.CarName() == car) entry = &e;
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(step["banner"].get<std::string>(), SK_MainMenuManager::NotEnoughCoinsText(entry->price, coins));
        }
    }
    EXPECT_EQ(garage["coins"].get<int>(), coins);
    const std::string upgrade = "engine upgrade from level " + std::to_string(engineLevelBefore);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const json::Value& s) { return s["name"] == upgrade; }))
        << json::Dump(steps);
}

TEST_F(AutoplayRunTest, DriftAndGarageTwiceOnOneStoreAccountForEveryCoin) {
    json::SettingsAssets::SetDirectory(std::filesystem::path(std::getenv("DS_SOURCE_DIR")) / "game" / "assets");
    const GameRun first = Play("drift");
    const Summary a = SummaryOf(first);
    {
        SCOPED_TRACE("first drive");
        ExpectAFullDrive(first, a);
    }
    // A fresh profile starts with 10000 coins and no drift points.
    EXPECT_EQ(a.coins, 10000 + a.coinsBanked);
    EXPECT_EQ(a.driftPoints, a.pointsBanked);

    const GameRun second = Play("drift");
    const Summary b = SummaryOf(second);
    {
        SCOPED_TRACE("second drive");
        ExpectAFullDrive(second, b);
    }
    EXPECT_EQ(b.coins, a.coins + b.coinsBanked);
    EXPECT_EQ(b.driftPoints, a.driftPoints + b.pointsBanked);
    // The second drive starts with the first one's dents (its pushed wheels change how it drives,
    // so the two drives are not the same any more) and adds to them.
    EXPECT_NE(std::find(second.lines.begin(), second.lines.end(),
                        "the car comes up with its stored dents: " + std::to_string(a.damage.vertices) + " vertices out of place"),
              second.lines.end());
    EXPECT_GE(b.damage.vertices, a.damage.vertices);
    EXPECT_GE(b.damage.maxDisplacement, a.damage.maxDisplacement);
    // Both drives are in the same starter car.
    EXPECT_EQ(b.car, a.car);

    const GameRun shopping = Play("garage");
    const json::Value g1 = JsonSummaryOf(shopping);
    {
        SCOPED_TRACE("first garage");
        EXPECT_EQ(shopping.exitCode, 0);
        EXPECT_TRUE(g1["problems"].empty()) << json::Dump(g1["problems"]);
        ExpectEveryCoinAccountedFor(g1, b.coins, false, 0);
    }
    // The garage put the dented starter right, and its stored record says so.
    ASSERT_TRUE(g1.contains("repair")) << json::Dump(g1);
    EXPECT_EQ(g1["repair"]["car"].get<std::string>(), b.car);
    EXPECT_EQ(g1["repair"]["verticesBefore"].get<int>(), b.damage.vertices);
    EXPECT_EQ(g1["repair"]["verticesAfter"].get<int>(), 0);
    EXPECT_TRUE(g1["repair"]["recordRepaired"].get<bool>());
    const std::string bought = g1["selectedCar"].get<std::string>();
    EXPECT_NE(bought, a.car);
    EXPECT_NE(std::find(g1["ownedCars"].begin(), g1["ownedCars"].end(), bought), g1["ownedCars"].end());
    EXPECT_EQ(g1["loadout"]["wheel"].get<int>(), 1);
    EXPECT_EQ(g1["loadout"]["engineLevel"].get<int>(), 1);
    EXPECT_FLOAT_EQ(g1["loadout"]["paint"]["r"].get<float>(), 0.78f);
    EXPECT_FLOAT_EQ(g1["options"]["MusicVolume"].get<float>(), 0.4f);
    EXPECT_EQ(g1["options"]["DrawDistance"].get<int>(), 600);
    EXPECT_TRUE(g1["options"].contains("QualityLevel"));

    const GameRun again = Play("garage");
    const json::Value g2 = JsonSummaryOf(again);
    {
        SCOPED_TRACE("second garage");
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(g2["problems"].empty()) << json::Dump(g2["problems"]);
        ExpectEveryCoinAccountedFor(g2, g1["coins"].get<int>(), true, 1);
    }
    // The car is found owned, its loadout kept, and one more engine level bought.
    auto said = [](const GameRun& run, const std::string& fragment) {
        return std::any_of(run.lines.begin(), run.lines.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    };
    EXPECT_TRUE(said(again, bought + " owned already"));
    EXPECT_EQ(g2["selectedCar"].get<std::string>(), bought);
    EXPECT_EQ(g2["loadout"]["wheel"].get<int>(), 1);
    EXPECT_EQ(g2["loadout"]["engineLevel"].get<int>(), 2);
    EXPECT_FLOAT_EQ(g2["loadout"]["paint"]["r"].get<float>(), 0.78f);

    // The first drive named the player on the welcome screen; the service knows the same name.
    EXPECT_EQ(a.name, "Dune Drifter");
    EXPECT_EQ(b.name, a.name);
    const webservice::LeaderboardEntry entry = AtTheService();
    EXPECT_EQ(entry.points, a.leaderboardPointsRegistered + b.leaderboardPointsRegistered);
    EXPECT_EQ(entry.name, a.name);

    // The first drive took the garage's free colour for the starter (a saving change); the second
    // came up with the stored loadout.
    EXPECT_TRUE(said(first, "painted the car"));
    EXPECT_FALSE(said(second, "painted the car"));
    for (const GameRun* run : {&first, &second}) {
        auto summary = json::Parse(run->lines.back());
        ASSERT_TRUE(summary.ok());
        const json::Value& loadout = summary.value()["loadout"];
        ASSERT_TRUE(loadout.is_object()) << run->lines.back();
        EXPECT_FLOAT_EQ(loadout["paint"]["r"].get<float>(), 1.0f);
        EXPECT_EQ(loadout["spoiler"].get<int>(), -1);
    }
}

// Stepped frames run far faster than a slow service answers; a stepped run still sees the sign-in
// and every upload through, so that what it does never depends on the service's speed.
TEST_F(AutoplayRunTest, ASlowServiceStillSignsInAndRegistersEveryPoint) {
    json::SettingsAssets::SetDirectory(std::filesystem::path(std::getenv("DS_SOURCE_DIR")) / "game" / "assets");
    service.reset();
    webservice::StandInOptions options;
    options.databasePath = (dir / "web-service.sqlite").string();
    options.answerDelayMilliseconds = 1500;
    service = std::make_unique<webservice::WebServiceStandIn>(options);
    ASSERT_TRUE(service->Start().ok);
    const GameRun run = Play("drift");
    const Summary s = SummaryOf(run);
    ExpectAFullDrive(run, s);
    EXPECT_EQ(AtTheService().points, s.leaderboardPointsRegistered);
}

TEST(AutoplayOptions, TheScriptedPlayerNeedsTheHeadlessClock) {
    const GameRun run = RunGame({"--autoplay", "drift"});
    EXPECT_EQ(run.exitCode, 2);
    const GameRun unknown = RunGame({"--headless", "--autoplay", "donuts"});
    EXPECT_NE(unknown.exitCode, 0);
}

} // namespace
