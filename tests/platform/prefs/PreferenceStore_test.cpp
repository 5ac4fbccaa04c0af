/*
 * Checks that the in-memory and SQLite stores follow the same rules for types, deletion and
 * saving, then what is particular to the memory store and to the static Prefs front. The shared
 * tests run once per store kind, chosen by name. Prefs passes calls to one current store that
 * outlasts a single test, so a test that installs its own store has to put another back.
 */
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include "TempDir.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using prefs::MemoryPreferenceStore;
using prefs::PreferenceStore;
using prefs::Prefs;
using prefs::SqlitePreferenceStore;

// The typed rules hold for every store.
class StoreKinds : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<PreferenceStore> Make() {
        // Converted to a string so that the text is compared and not the pointers.
        if (std::string(GetParam()) == "memory") return std::make_unique<MemoryPreferenceStore>();
        return std::make_unique<SqlitePreferenceStore>(_dir / "prefs.sqlite");
    }
    // Belongs to the fixture, so it outlives the store that a test body opens inside it.
    TempDir _dir;
};

TEST_P(StoreKinds, EachKeyHoldsOneTypeAndOtherTypesReadAsDefault) {
    auto store = Make();
    store->SetInt("int", 7);
    store->SetFloat("float", 0.5f);
    store->SetString("string", "text");
    store->SetString("empty", "");
    store->SetInt("retyped", 1);
    store->SetString("retyped", "now a string");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
        bool has;
    };
    // The values -1, -1.0f and "default" are the fallbacks passed in below, so they mean the key
    // has no value of that type. A stored empty string is still a value, and "retyped" has lost
    // its integer.
    const Case cases[] = {
        {"int", 7, -1.0f, "default", true},
        {"float", -1, 0.5f, "default", true},
        {"string", -1, -1.0f, "text", true},
        {"empty", -1, -1.0f, "", true},
        {"retyped", -1, -1.0f, "now a string", true},
        {"missing", -1, -1.0f, "default", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store->GetString(c.key, "default"), c.asString);
        EXPECT_EQ(store->HasKey(c.key), c.has);
    }
    // Without a fallback argument a missing key reads as 0 or an empty string.
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetString("missing"), "");
}

TEST_P(StoreKinds, DeleteKeyAndDeleteAll) {
    auto store = Make();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->DeleteKey("a");
    // Deleting a key that doesn't exist must be harmless and leave the others alone.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    store->SetInt("c", 3);
    EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_P(StoreKinds, SaveReportsSuccessAndClearsThePendingChanges) {
    auto store = Make();
    EXPECT_FALSE(store->HasUnsavedChanges());
    store->SetInt("a", 1);
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Clearing the store counts as a change too and stays pending until it is saved.
    store->DeleteAll();
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_TRUE(store->Save());
    EXPECT_TRUE(store->Save()); // nothing to do is still a success
}

INSTANTIATE_TEST_SUITE_P(Prefs, StoreKinds, ::testing::Values("memory", "sqlite"));

TEST(MemoryPreferenceStore, CountsSavesAndCanBeMadeToFail) {
    testing_support::LogCapture log;
    MemoryPreferenceStore store;
    store.SetString("k", "v");
    store.SetSaveFails(true);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Preferences not saved"));
    store.SetSaveFails(false);
    EXPECT_TRUE(store.Save());
    // The failed attempt isn't counted, and it left the change pending so that the second one
    // could still save it.
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(store.GetString("k"), "v");
}

TEST(Prefs, UsesAnInMemoryStoreUntilToldOtherwise) {
    Prefs::SetInt("SelectedLevelIndex", 2);
    EXPECT_EQ(Prefs::GetInt("SelectedLevelIndex"), 2);
    // Holds only while no other test has left a different store in place.
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&Prefs::Current()), nullptr);
    EXPECT_TRUE(Prefs::Save());
}

TEST(Prefs, ReplacingTheStoreSavesThePreviousOne) {
    TempDir dir;
    Prefs::Use(std::make_unique<SqlitePreferenceStore>(dir / "prefs.sqlite"));
    Prefs::SetString("AUTH_TOKEN", "bearer abc");
    Prefs::SetFloat("SFX_VOLUME", 0.25f);
    // Set and deleted before any save, so the key must be absent from the file as well.
    Prefs::DeleteKey("SFX_VOLUME");
    Prefs::Use(nullptr); // the file store goes, saving on its way
    EXPECT_FALSE(Prefs::HasKey("AUTH_TOKEN"));

    // A separate store reads the file afresh, so the token can only come from what was saved
    // during the replacement; Save is never called directly here.
    SqlitePreferenceStore reopened(dir / "prefs.sqlite");
    EXPECT_EQ(reopened.GetString("AUTH_TOKEN"), "bearer abc");
    EXPECT_FALSE(reopened.HasKey("SFX_VOLUME"));
}

} // namespace
