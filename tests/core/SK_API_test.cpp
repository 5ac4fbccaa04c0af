/*
 * Checks the player profile: coins, points, name, cars and scene, as read from and written to a
 * preference store. Each test starts on an empty in-memory store with small settings files, calls
 * the static profile functions, then looks at the raw keys, the log or the event counters. Reads
 * supply defaults and correct bad stored values, writes save at once, and coin and name writes
 * also raise an event. The store and the events are global, so the fixture installs them before a
 * test and releases them after it.
 */
#include "core/SK_API.h"

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "tests/core/AssetFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace {

using engine::LogLevel;
using prefs::Prefs;

// A profile on an empty in-memory store, a three-car catalogue and counters on both events.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.Write("SK_Settings", R"({"startCurrency":10000})");
        // Valid car indices are 0 to 2. A car's ownership key is the last part of its path plus
        // "Owned", so index 1 gives "Night OwlOwned".
        assets.Write("SK_PlayerCars", R"({"playerCars":[
            {"car":"Player Cars/Car1","price":0},
            {"car":"Player Cars/Night Owl","price":5000},
            {"car":"Player Cars/Car3","price":9000}]})");
        Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        // The handlers capture the fixture while the events outlive it, which is why TearDown has
        // to unsubscribe them.
        _coins = SK_API::OnPlayerCoinsChanged.Subscribe([this] { ++coinEvents; });
        _names = SK_API::OnPlayerNameChanged.Subscribe([this] { ++nameEvents; });
    }
    void TearDown() override {
        SK_API::OnPlayerCoinsChanged.Unsubscribe(_coins);
        SK_API::OnPlayerNameChanged.Unsubscribe(_names);
        Prefs::Use(nullptr);
    }
    // No write since the last call.
    bool StoreUntouched() {
        bool untouched = !Prefs::Current().HasUnsavedChanges();
        (void)Prefs::Save();
        return untouched;
    }

    core_testing::AssetFolder assets;
    testing_support::LogCapture log;
    int coinEvents = 0;
    int nameEvents = 0;

private:
    int _coins = 0;
    int _names = 0;
};

TEST_F(ProfileTest, AFreshProfileReadsItsDefaultsAndWritesNothing) {
    EXPECT_EQ(SK_API::GetPlayerName(), "");
    EXPECT_EQ(SK_API::GetCoins(), 10000);
    EXPECT_EQ(SK_API::GetDriftPoints(), 0);
    EXPECT_EQ(SK_API::GetVehicle(), 0);
    EXPECT_FALSE(SK_API::IsMultiplayer());
    // The argument is the answer when no choice is stored.
    EXPECT_TRUE(SK_API::IsMultiplayer(true));
    EXPECT_EQ(SK_API::GetGameType(), 0);
    EXPECT_EQ(SK_API::GetScene(), 2); // the first gameplay scene, not the main menu
    EXPECT_FALSE(SK_API::IsOwned(0));
    EXPECT_TRUE(SK_API::GetUnlockedVehicles().empty());
    // Reading the start balance does not store it; the key appears with the first coin write.
    EXPECT_FALSE(Prefs::HasKey("Currency"));
    EXPECT_TRUE(StoreUntouched());
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ProfileTest, TheStartBalanceComesFromTheTuning) {
    // Loaded settings are dropped first, so the next read takes the rewritten file.
    json::SettingsAssets::Clear();
    assets.Write("SK_Settings", R"({"startCurrency":250})");
    EXPECT_EQ(SK_API::GetCoins(), 250);
}

TEST_F(ProfileTest, EveryWriteLandsUnderItsKey) {
    using Stored = std::variant<int, std::string>;
    // One profile call, with the raw key and value it must leave in the store.
    struct Case {
        const char* action;
        std::function<void()> run;
        const char* key;
        Stored value;
    };
    // Each row starts from an empty store, so coin rows count from the start balance: 10000 + 5 =
    // 10005 and 10000 - 400 = 9600.
    const Case cases[] = {
        {"SetPlayerName", [] { SK_API::SetPlayerName("Layla"); }, "PlayerName", std::string("Layla")},
        {"AddCoins", [] { SK_API::AddCoins(5); }, "Currency", 10005},
        {"ConsumeCoins", [] { SK_API::ConsumeCoins(400); }, "Currency", 9600},
        {"AddDriftPoints", [] { SK_API::AddDriftPoints(150); }, "DriftPoints", 150},
        {"SetVehicle", [] { SK_API::SetVehicle(2); }, "PlayerVehicle", 2},
        {"UnlockCar", [] { SK_API::UnlockCar(1); }, "Night OwlOwned", 1},
        {"SetMultiplayer true", [] { SK_API::SetMultiplayer(true); }, "Multiplayer", 1},
        {"SetMultiplayer false", [] { SK_API::SetMultiplayer(false); }, "Multiplayer", 0},
        {"SetGameType", [] { SK_API::SetGameType(1); }, "GameType", 0},
        {"SetScene", [] { SK_API::SetScene(3); }, "Scene", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Prefs::DeleteAll();
        c.run();
        ASSERT_TRUE(Prefs::HasKey(c.key));
        // The fallbacks are values no row expects, so an entry of the wrong kind fails instead of
        // passing by chance.
        if (const int* i = std::get_if<int>(&c.value)) EXPECT_EQ(Prefs::GetInt(c.key, -12345), *i);
        else EXPECT_EQ(Prefs::GetString(c.key, "<none>"), std::get<std::string>(c.value));
    }
}

TEST_F(ProfileTest, CoinAndNameEventsFollowTheirWrites) {
    int balanceSeen = -1;
    // Reads the balance from inside the event, which shows that a handler already sees the new
    // value.
    auto id = SK_API::OnPlayerCoinsChanged.Subscribe([&] { balanceSeen = SK_API::GetCoins(); });
    SK_API::AddCoins(5);
    EXPECT_EQ(SK_API::GetCoins(), 10005);
    EXPECT_EQ(balanceSeen, 10005); // raised after the write
    EXPECT_EQ(coinEvents, 1);
    // Spends the exact balance: the key stays, holding 0, rather than being removed.
    SK_API::ConsumeCoins(10005);
    EXPECT_EQ(Prefs::GetInt("Currency", -1), 0);
    EXPECT_EQ(coinEvents, 2);
    // This handler refers to a local variable, so it must be gone before the test returns.
    SK_API::OnPlayerCoinsChanged.Unsubscribe(id);

    SK_API::AddDriftPoints(300);
    // Drift points raise neither event, so both counters stay where they were.
    EXPECT_EQ(coinEvents, 2);
    EXPECT_EQ(nameEvents, 0);
    // An empty name is still a write: it creates the key and raises the event.
    SK_API::SetPlayerName("");
    EXPECT_TRUE(Prefs::HasKey("PlayerName"));
    EXPECT_EQ(nameEvents, 1);
    EXPECT_EQ(coinEvents, 2);
}

TEST_F(ProfileTest, CoinsAndPointsSaturateInsteadOfWrapping) {
    // 10000 + INT_MAX does not fit in an int, so the balance stops at INT_MAX.
    SK_API::AddCoins(INT_MAX);
    EXPECT_EQ(SK_API::GetCoins(), INT_MAX);
    // INT_MIN has no positive counterpart in an int, so turning this spend into a gain by flipping
    // its sign would itself overflow.
    SK_API::ConsumeCoins(INT_MIN); // a negative spend adds, as before; still no wrap
    EXPECT_EQ(SK_API::GetCoins(), INT_MAX);
    SK_API::ConsumeCoins(-5);
    EXPECT_EQ(SK_API::GetCoins(), INT_MAX);

    SK_API::ConsumeCoins(INT_MAX);
    // Spending 10 from an empty balance leaves 0, not -10.
    SK_API::ConsumeCoins(10);
    EXPECT_EQ(Prefs::GetInt("Currency", -1), 0);

    SK_API::AddDriftPoints(INT_MAX);
    SK_API::AddDriftPoints(1);
    EXPECT_EQ(SK_API::GetDriftPoints(), INT_MAX);
}

TEST_F(ProfileTest, OwnershipIsThePresenceOfTheKey) {
    // The stored 0 still counts as owned, because ownership asks whether the key exists and not
    // what it holds.
    Prefs::SetInt("Car3Owned", 0);
    EXPECT_TRUE(SK_API::IsOwned(2));
    EXPECT_FALSE(SK_API::IsOwned(0));

    (void)Prefs::Save();
    SK_API::LockCar(0); // not owned: nothing to delete
    EXPECT_TRUE(StoreUntouched());

    SK_API::LockCar(2);
    EXPECT_FALSE(SK_API::IsOwned(2));

    SK_API::UnlockAllCars();
    // The list follows catalogue order and holds the store keys, not the car names. Car3 was
    // locked just above and is owned again.
    EXPECT_EQ(SK_API::GetUnlockedVehicles(), (std::vector<std::string>{"Car1Owned", "Night OwlOwned", "Car3Owned"}));
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ProfileTest, CarIndicesOutsideTheCatalogueAreIgnoredWithAWarning) {
    (void)Prefs::Save();
    // 3 is one past the last car. The three calls use different bad indices and each logs one
    // warning.
    SK_API::UnlockCar(3);
    SK_API::LockCar(-1);
    EXPECT_FALSE(SK_API::IsOwned(7));
    EXPECT_TRUE(StoreUntouched());
    EXPECT_EQ(log.Count("is not in the car catalogue (3 cars); ignored"), 3) << log.Dump();
}

TEST_F(ProfileTest, AStoredCarIndexIsClampedToTheCatalogue) {
    // A stored index, the index the read must return, and whether that read warns.
    struct Case {
        int stored;
        int expected;
        bool warns;
    };
    // 3 and INT_MAX come down to 2, the last car; -1 goes up to 0.
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {3, 2, true}, {INT_MAX, 2, true}, {-1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Clears the previous row's lines, so a warning found below belongs to this row.
        log.Clear();
        // SetVehicle stores the number as given; the clamping happens when GetVehicle reads it.
        SK_API::SetVehicle(c.stored);
        EXPECT_EQ(SK_API::GetVehicle(), c.expected);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Stored car index " + std::to_string(c.stored) +
                                                      " is outside the car catalogue (3 cars); using " +
                                                      std::to_string(c.expected)),
                  c.warns)
            << log.Dump();
        EXPECT_EQ(Prefs::GetInt("PlayerVehicle", -99), c.stored); // the stored value is kept
    }
}

TEST_F(ProfileTest, TheChosenSceneIsAlwaysAGameplayScene) {
    // 0 is the first scene and 1 the main menu; gameplay scenes are 2 and later.
    struct Case {
        int stored;
        int expected;
        bool warns;
    };
    // Anything below 2 reads as 2 with a warning; 2 and 3 are returned unchanged.
    const Case cases[] = {{1, 2, true}, {0, 2, true}, {-4, 2, true}, {2, 2, false}, {3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        log.Clear();
        SK_API::SetScene(c.stored);
        EXPECT_EQ(SK_API::GetScene(), c.expected);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "not a gameplay scene"), c.warns) << log.Dump();
    }
}

TEST_F(ProfileTest, StoredValuesOfAnotherKindReadAsAbsent) {
    // A string or a float under the key counts as no balance, so the start balance of 10000 is
    // used and adding 1 stores 10001.
    Prefs::SetString("Currency", "lots");
    EXPECT_EQ(SK_API::GetCoins(), 10000);
    Prefs::SetFloat("Currency", 99.5f);
    EXPECT_EQ(SK_API::GetCoins(), 10000);
    SK_API::AddCoins(1); // replaces it with a whole balance
    EXPECT_EQ(Prefs::GetInt("Currency", -1), 10001);

    Prefs::SetInt("PlayerName", 7);
    EXPECT_EQ(SK_API::GetPlayerName(), "");
    // The number 2 is not taken as true; only the string below falls back to the caller's default.
    Prefs::SetInt("Multiplayer", 2);
    EXPECT_FALSE(SK_API::IsMultiplayer());
    Prefs::SetString("Multiplayer", "1");
    EXPECT_FALSE(SK_API::IsMultiplayer());
    EXPECT_TRUE(SK_API::IsMultiplayer(true)); // a string is no stored choice
    Prefs::SetInt("GameType", 5);
    EXPECT_EQ(SK_API::GetGameType(), 0);
}

TEST_F(ProfileTest, ProgressIsSavedTheMomentItHappens) {
    struct Case {
        const char* action;
        std::function<void()> run;
    };
    // The rows share one store and their order matters: car 1 is unlocked before it is locked, so
    // the lock has a key to delete.
    const Case cases[] = {
        {"a banked drift's coins", [] { SK_API::AddCoins(35); }},
        {"a banked drift's points", [] { SK_API::AddDriftPoints(900); }},
        {"a purchase", [] { SK_API::ConsumeCoins(5000); }},
        {"an unlock", [] { SK_API::UnlockCar(1); }},
        {"every car unlocked", [] { SK_API::UnlockAllCars(); }},
        {"a lock", [] { SK_API::LockCar(1); }},
        {"the car chosen", [] { SK_API::SetVehicle(2); }},
        {"a name change", [] { SK_API::SetPlayerName("Layla"); }},
    };
    // The save count exists only on the in-memory store; the cast throws if another store is
    // installed.
    auto& store = dynamic_cast<prefs::MemoryPreferenceStore&>(Prefs::Current());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const int saves = store.SaveCount();
        c.run();
        EXPECT_FALSE(store.HasUnsavedChanges());
        // Without the count, an action that wrote nothing would also leave no unsaved changes and
        // pass.
        EXPECT_GT(store.SaveCount(), saves);
    }
}

TEST_F(ProfileTest, ANegativeBalanceReadsAsZeroWithAWarning) {
    Prefs::SetInt("Currency", -500);
    EXPECT_EQ(SK_API::GetCoins(), 0);
    EXPECT_EQ(SK_API::GetCoins(), 0);
    // Two reads of the same negative balance log one warning.
    EXPECT_EQ(log.Count("The stored coin balance -500 is negative"), 1) << log.Dump();
    SK_API::AddCoins(20);
    // The sum starts from the corrected 0, so it is 20 and not -480.
    EXPECT_EQ(SK_API::GetCoins(), 20);

    // With the key gone, the balance comes from the start currency again.
    Prefs::DeleteKey("Currency");
    json::SettingsAssets::Clear();
    assets.Write("SK_Settings", R"({"startCurrency":-100})");
    // The tuning refuses it already; the balance read is never negative either way.
    EXPECT_GE(SK_API::GetCoins(), 0);
}

TEST_F(ProfileTest, AnEmptyCatalogueOwnsNothingAndSelectsZero) {
    json::SettingsAssets::Clear();
    assets.Write("SK_PlayerCars", R"({"playerCars":[]})");
    SK_API::SetVehicle(2);
    // There is no car to clamp to, so the index falls back to 0 and the log gets an error instead
    // of a warning.
    EXPECT_EQ(SK_API::GetVehicle(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Stored car index 2: the car catalogue is empty")) << log.Dump();
    SK_API::UnlockAllCars();
    EXPECT_TRUE(SK_API::GetUnlockedVehicles().empty());
    EXPECT_FALSE(SK_API::IsOwned(0));
}

} // namespace
