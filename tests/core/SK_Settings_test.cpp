/*
 * Checks the tuning values and the car catalogue at three levels: the defaults of a fresh settings
 * object, the asset files shipped with the game, and faulty files written for a single test. Both
 * types are read through Instance(), which loads its asset once and then hands out the same
 * object, so a test that wants another file read has to clear the loaded assets first. The
 * fixtures also capture the log, because a bad value must show up twice: as a fallback in the data
 * and as an error line.
 */
#include "core/SK_PlayerCars.h"
#include "core/SK_Settings.h"

#include "platform/json/Json.h"
#include "tests/core/AssetFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using engine::LogLevel;

TEST(SK_SettingsTest, AFreshAssetHoldsTheDefaults) {
    const SK_Settings s;
    struct Case {
        const char* field;
        double value;
        double expected;
    };
    // Every value is widened to double so that one table can hold floats, integers and flags, with
    // true as 1 and false as 0. The expected numbers are whole and small, so comparing them
    // exactly is sound.
    const Case cases[] = {
        {"timeScale", s.timeScale, 1},
        {"startCurrency", static_cast<double>(s.startCurrency), 10000},
        {"driftPointsMP", static_cast<double>(s.driftPointsMP), 200},
        {"driftCoinsMP", static_cast<double>(s.driftCoinsMP), 10},
        {"driftTime", s.driftTime, 1},
        {"driftSpeed", s.driftSpeed, 25},
        {"resetDriftPointsAfterCollision", s.resetDriftPointsAfterCollision ? 1.0 : 0.0, 1},
        {"minimumCollision", s.minimumCollision, 5},
        {"defaultDrawDistance", static_cast<double>(s.defaultDrawDistance), 350},
        {"defaultAudioVolume", s.defaultAudioVolume, 1},
        {"defaultMusicVolume", s.defaultMusicVolume, 1},
        {"defaultPP", s.defaultPP ? 1.0 : 0.0, 0},
        {"defaultShadows", s.defaultShadows ? 1.0 : 0.0, 0},
        {"useLeaderboard", s.useLeaderboard ? 1.0 : 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.value, c.expected);
    }
    EXPECT_TRUE(s.countingPointsAudioClip.empty() && s.labelSlideAudioClip.empty() && s.crashedAudioClips.empty());
    EXPECT_TRUE(s.mainMenuSoundtrack.empty() && s.gameplaySoundtrack.empty() && s.ignoreLayers.empty());
}

class ShippedAssetsTest : public ::testing::Test {
protected:
    // The fatal assertion leaves SetUp before a null pointer can reach the path constructor, and
    // GoogleTest then skips the test body.
    void SetUp() override {
        const char* source = std::getenv("DS_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "run through ctest, or set DS_SOURCE_DIR to the source tree";
        json::SettingsAssets::SetDirectory(std::filesystem::path(source) / "game" / "assets");
    }
    // The asset directory is static state, so it has to be reset here or it could carry over into
    // the next test of the same process.
    void TearDown() override { json::SettingsAssets::Clear(); }
    testing_support::LogCapture log;
};

TEST_F(ShippedAssetsTest, TheTuningIsTheDefaultTableWithThePropsLayerIgnored) {
    const SK_Settings& shipped = SK_Settings::Instance();
    // The scene's crates and bollards are on "Props": brushing one must not wipe a drift.
    EXPECT_EQ(shipped.ignoreLayers, (std::vector<std::string>{"Props"}));
    SK_Settings expected;
    expected.ignoreLayers = {"Props"};
    // The clips of the game's own library (game/assets/audio).
    expected.countingPointsAudioClip = "count_points";
    expected.labelSlideAudioClip = "label_slide";
    expected.crashedAudioClips = {"crash_metal", "crash_thud"};
    // Comparing the serialised text covers all written fields at once, so a changed value that is
    // not listed above fails too, and the message shows both tables in full.
    EXPECT_EQ(json::Write(shipped, json::Style::Pretty), json::Write(expected, json::Style::Pretty));
    EXPECT_EQ(&SK_Settings::Instance(), &shipped); // loaded once
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ShippedAssetsTest, TheCatalogueHoldsThreeDistinctCars) {
    const SK_PlayerCars& cars = SK_PlayerCars::Instance();
    ASSERT_EQ(cars.Count(), 3);
    std::set<std::string_view> names;
    for (const auto& entry : cars.playerCars) {
        SCOPED_TRACE(entry.car);
        EXPECT_TRUE(entry.car.starts_with("Player Cars/"));
        EXPECT_FALSE(entry.CarName().empty());
        // insert() returns false in its second member when the name is already in the set, which
        // is how a duplicate is caught.
        EXPECT_TRUE(names.insert(entry.CarName()).second);
    }
    EXPECT_LE(cars.playerCars[0].price, 0); // the first car is free
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

class BadAssetsTest : public ::testing::Test {
protected:
    core_testing::AssetFolder assets;
    testing_support::LogCapture log;
};

// No asset is written here, so both reads fail. The settings still have usable values, while the
// catalogue has none to fall back on: its count is 0 and At(0) returns null, which callers must
// expect.
TEST_F(BadAssetsTest, MissingAssetsGiveDefaultsAndAnEmptyCatalogueWithErrors) {
    EXPECT_EQ(SK_Settings::Instance().startCurrency, 10000);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"SK_Settings\" not found")) << log.Dump();
    EXPECT_EQ(SK_PlayerCars::Instance().Count(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the car catalogue is empty")) << log.Dump();
    EXPECT_EQ(SK_PlayerCars::Instance().At(0), nullptr);
}

// Car 0 is valid. Cars 1, 2 and 3 earn one error each, for a missing prefix, a repeated name and
// an empty name. The numbers in the messages are zero-based positions in the list.
TEST_F(BadAssetsTest, CatalogueMistakesAreReportedOnce) {
    assets.Write("SK_PlayerCars", R"({"playerCars":[
        {"car":"Player Cars/Sandviper","price":0},
        {"car":"Sandviper","price":10},
        {"car":"Player Cars/Sandviper","price":20},
        {"car":"Player Cars/","price":30}]})");
    // The second read must add no errors; the counts of 1 below would become 2 if the checks ran
    // on every access.
    for (int read = 0; read < 2; ++read) (void)SK_PlayerCars::Instance();
    const char* errors[] = {
        "car 1 has the template path \"Sandviper\", expected \"Player Cars/<name>\"",
        "car 2 is a second \"Sandviper\"; both would share one ownership key",
        "car 3 has the template path \"Player Cars/\"",
    };
    for (const char* e : errors) {
        SCOPED_TRACE(e);
        EXPECT_EQ(log.Count(e), 1) << log.Dump();
    }
    // The total rules out further complaints, such as a second one about the same car.
    EXPECT_EQ(log.lines().size(), std::size(errors)) << log.Dump();
    // The entries keep their places: a car's index is stored in the profile.
    EXPECT_EQ(SK_PlayerCars::Instance().Count(), 4);
}

TEST_F(BadAssetsTest, ATuningValueOutsideItsMeaningGivesWayToItsDefault) {
    struct Case {
        const char* json;
        const char* error;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Integer fields are cast to float so that they fit the same signature.
        float (*read)(const SK_Settings&);
        float expected;
    };
    auto timeScale = [](const SK_Settings& s) { return s.timeScale; };
    // A rejected value is replaced by the field's default and not moved to the nearest limit:
    // minimumCollision -1 becomes 5, and startCurrency -100 becomes 10000. The 1e30 row shows that
    // timeScale has an upper limit too. The 2.5 row has no error text, so it must come through
    // unchanged and unlogged.
    const Case cases[] = {
        {R"({"timeScale":0})", "timeScale is 0", timeScale, 1.0f},
        {R"({"timeScale":-5})", "timeScale is -5", timeScale, 1.0f},
        {R"({"timeScale":1e30})", "timeScale is 1e+30", timeScale, 1.0f},
        {R"({"timeScale":2.5})", nullptr, timeScale, 2.5f},
        {R"({"driftTime":0})", "driftTime is 0", [](const SK_Settings& s) { return s.driftTime; }, 1.0f},
        {R"({"driftSpeed":-3})", "driftSpeed is -3", [](const SK_Settings& s) { return s.driftSpeed; }, 25.0f},
        {R"({"defaultMusicVolume":1.5})", "defaultMusicVolume is 1.5",
         [](const SK_Settings& s) { return s.defaultMusicVolume; }, 1.0f},
        {R"({"minimumCollision":-1})", "minimumCollision is -1",
         [](const SK_Settings& s) { return s.minimumCollision; }, 5.0f},
        {R"({"startCurrency":-100})", "startCurrency is -100",
         [](const SK_Settings& s) { return static_cast<float>(s.startCurrency); }, 10000.0f},
        {R"({"driftCoinsMP":-10})", "driftCoinsMP is -10",
         [](const SK_Settings& s) { return static_cast<float>(s.driftCoinsMP); }, 10.0f},
        {R"({"defaultDrawDistance":0})", "defaultDrawDistance is 0",
         [](const SK_Settings& s) { return static_cast<float>(s.defaultDrawDistance); }, 350.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Settings stay loaded after the first read, so they are dropped here to make the read
        // below take this case's file.
        json::SettingsAssets::Clear();
        log.Clear();
        assets.Write("SK_Settings", c.json);
        // Reading twice, with one log line expected afterwards, shows that the error belongs to
        // the load and not to each access.
        for (int read = 0; read < 2; ++read) EXPECT_EQ(c.read(SK_Settings::Instance()), c.expected);
        if (c.error) {
            EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
            EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("SK_Settings: ") + c.error)) << log.Dump();
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.Dump();
        }
    }
}

TEST_F(BadAssetsTest, ClampIndexKeepsEveryIndexInsideTheCatalogue) {
    assets.Write("SK_PlayerCars", R"({"playerCars":[{"car":"Player Cars/A"},{"car":"Player Cars/B"}]})");
    const SK_PlayerCars& cars = SK_PlayerCars::Instance();
    struct Case {
        int index;
        int expected;
        bool warns;
    };
    // With two cars the valid indices are 0 and 1. Index 2 falls to 1 and -1 rises to 0, each with
    // a warning. INT_MIN is included because it has no positive counterpart in int, so arithmetic
    // on it easily overflows.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, true}, {-1, 0, true}, {INT_MIN, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Clearing per case keeps an earlier warning from satisfying this one.
        log.Clear();
        EXPECT_EQ(cars.ClampIndex(c.index, "Peer car index"), c.expected);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Peer car index"), c.warns) << log.Dump();
    }
}

} // namespace
