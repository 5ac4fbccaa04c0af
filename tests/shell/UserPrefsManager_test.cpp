/*
 * Checks the typed preference accessors: how values are stored, what missing or differently typed
 * keys read as, and when changes are saved. Most tests run on an in-memory store whose save
 * counter can be inspected. The last one switches to SQLite and reads the file through a second
 * store, to show that writes are on disk without a separate save call.
 */
#include "shell/UserPrefsManager.h"

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/support/SavedStore.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orvanta::UserPrefsManager;

class UserPrefsManagerTest : public ::testing::Test {
protected:
    UserPrefsManagerTest() {
        auto owned = std::make_unique<prefs::MemoryPreferenceStore>();
        // Ownership moves to Prefs on the next line, so the raw pointer is kept first. It must not
        // be used after Prefs::Use() is called again.
        store = owned.get();
        prefs::Prefs::Use(std::move(owned));
    }
    // Prefs is global state, so the store is taken out again and does not leak into the next test.
    ~UserPrefsManagerTest() override { prefs::Prefs::Use(nullptr); }

    testing_support::LogCapture log;
    prefs::MemoryPreferenceStore* store;
};

TEST_F(UserPrefsManagerTest, KeyConstantsHoldTheirOwnNames) {
    // These strings are the storage keys themselves. Changing one would leave values saved under
    // the old name unreachable.
    const std::vector<std::pair<const std::string*, const char*>> keys = {
        {&UserPrefsManager::LAST_NOTIFICATION, "LAST_NOTIFICATION"},
        {&UserPrefsManager::FCM_TOKEN, "FCM_TOKEN"},
        {&UserPrefsManager::AUTH_TOKEN, "AUTH_TOKEN"},
        {&UserPrefsManager::SFX_VOLUME, "SFX_VOLUME"},
        {&UserPrefsManager::MUSIC_VOLUME, "MUSIC_VOLUME"},
        {&UserPrefsManager::GAME_DATA, "GAME_DATA"},
        {&UserPrefsManager::IS_OLD_USER, "IS_OLD_USER"},
        {&UserPrefsManager::CURRENT_LANGUAGE, "CURRENT_LANGUAGE"},
        {&UserPrefsManager::SERVING_PLACES_UPGRADE_LIST, "SERVING_PLACES_UPGRADE_LIST"},
        {&UserPrefsManager::UPGRADE_LEVEL_NUMBER, "UPGRADE_LEVEL_NUMBER"},
        {&UserPrefsManager::IS_UPGRADE_ALREADY_BOUGHT, "IS_UPGRADE_ALREADY_BOUGHT"},
        {&UserPrefsManager::MUSIC_MUTED, "MUSIC_MUTED"},
        {&UserPrefsManager::SFX_MUTED, "SFX_MUTED"},
        {&UserPrefsManager::TUTORIAL_WATCHED, "TUTORIAL_WATCHED"},
        {&UserPrefsManager::HAS_PLAYED_BEFORE, "HAS_PLAYED_BEFORE"},
        {&UserPrefsManager::HAS_PENDING_PUSH_TO_FEEDBACK, "HAS_PENDING_PUSH_TO_FEEDBACK"},
    };
    for (const auto& [key, name] : keys) EXPECT_EQ(*key, name);
}

TEST_F(UserPrefsManagerTest, GetBoolReadsTheStoredString) {
    struct Case {
        const char* stored;  // null: key missing
        bool expected;
    } cases[] = {{nullptr, false}, {"true", true}, {"1", true},    {"True", false}, {"TRUE", false},
                 {"yes", false},   {"0", false},   {"false", false}, {"", false},    {" true", false}};
    // Just the exact strings "true" and "1" read as true. Case and blanks matter, so "True" and "
    // true" are both false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // Without this a case could read the value left by the one before it.
        UserPrefsManager::DeleteKey("flag");
        if (c.stored) UserPrefsManager::SetString("flag", c.stored);
        EXPECT_EQ(UserPrefsManager::GetBool("flag"), c.expected);
    }
}

TEST_F(UserPrefsManagerTest, GetBoolOfAKeyStoredAsAnIntIsFalse) {
    // The drift-game layer's 0/1 integers are a different format: they never read as true here.
    prefs::Prefs::SetInt("flag", 1);
    // The string "1" does read as true, but an integer 1 is not converted to a string, so the key
    // reads as if it were missing.
    EXPECT_FALSE(UserPrefsManager::GetBool("flag"));
}

TEST_F(UserPrefsManagerTest, SetBoolStoresTrueAndFalseStrings) {
    UserPrefsManager::SetBool("a", true);
    UserPrefsManager::SetBool("b", false);
    EXPECT_EQ(UserPrefsManager::GetString("a"), "true");
    EXPECT_EQ(UserPrefsManager::GetString("b"), "false");
    EXPECT_TRUE(UserPrefsManager::HasKey("b"));  // false is stored, not a deletion
    EXPECT_TRUE(UserPrefsManager::GetBool("a"));
    EXPECT_FALSE(UserPrefsManager::GetBool("b"));
}

TEST_F(UserPrefsManagerTest, MissingOrOtherTypedKeysReadAsTheirDefaults) {
    EXPECT_EQ(UserPrefsManager::GetString("none"), "");
    // GetInt's default is fixed at -1, so a stored -1 looks the same as a missing key unless
    // HasKey is asked. GetFloat takes its default from the caller.
    EXPECT_EQ(UserPrefsManager::GetInt("none"), -1);
    EXPECT_EQ(UserPrefsManager::GetFloat("none", 1.0f), 1.0f);
    UserPrefsManager::SetString("text", "7");
    UserPrefsManager::SetInt("number", 7);
    UserPrefsManager::SetFloat("volume", 0.25f);
    // A value of another type is not converted: the text "7" gives -1 and not 7, and below, the
    // integer 7 read as a float gives the passed 0.5.
    EXPECT_EQ(UserPrefsManager::GetInt("text"), -1);
    EXPECT_EQ(UserPrefsManager::GetString("number"), "");
    EXPECT_EQ(UserPrefsManager::GetFloat("number", 0.5f), 0.5f);
    EXPECT_EQ(UserPrefsManager::GetInt("number"), 7);
    // 0.25 is exact in binary, so plain equality is enough.
    EXPECT_EQ(UserPrefsManager::GetFloat("volume", 1.0f), 0.25f);
}

TEST_F(UserPrefsManagerTest, EveryWriteSavesAtOnceAndReadsNever) {
    struct Step {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*run)();
    } steps[] = {
        {"SetString", [] { UserPrefsManager::SetString("k", "v"); }},
        {"SetInt", [] { UserPrefsManager::SetInt("k", 3); }},
        {"SetFloat", [] { UserPrefsManager::SetFloat("k", 0.5f); }},
        {"SetBool", [] { UserPrefsManager::SetBool("k", false); }},
        {"DeleteKey", [] { UserPrefsManager::DeleteKey("k"); }},
        {"ClearAll", [] { UserPrefsManager::ClearAll(); }},
    };
    // The steps share one store and run in order. DeleteKey removes the "k" left by SetBool, so
    // ClearAll meets an empty store and must save even then.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        int before = store->SaveCount();
        s.run();
        // Exactly one more: a write that saved twice would fail as well as one that did not save.
        EXPECT_EQ(store->SaveCount(), before + 1);
        EXPECT_FALSE(store->HasUnsavedChanges());
    }
    // The key is gone by now, so these reads take the missing-key path, and falling back to a
    // default must not write anything either.
    int before = store->SaveCount();
    (void)UserPrefsManager::GetString("k");
    (void)UserPrefsManager::GetBool("k");
    (void)UserPrefsManager::GetInt("k");
    (void)UserPrefsManager::GetFloat("k", 0.0f);
    (void)UserPrefsManager::HasKey("k");
    EXPECT_EQ(store->SaveCount(), before);
}

TEST_F(UserPrefsManagerTest, ClearAllRemovesEveryKey) {
    // Two value types are stored, so clearing must not be limited to strings.
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer x");
    UserPrefsManager::SetFloat(UserPrefsManager::SFX_VOLUME, 0.3f);
    UserPrefsManager::ClearAll();
    EXPECT_FALSE(UserPrefsManager::HasKey(UserPrefsManager::AUTH_TOKEN));
    EXPECT_FALSE(UserPrefsManager::HasKey(UserPrefsManager::SFX_VOLUME));
}

TEST_F(UserPrefsManagerTest, WritesReachTheFileWithoutAnyLaterSave) {
    // Keys from outside the code (scene object names) must be stored as given, never interpreted.
    const std::vector<std::string> keys = {"with \"quotes\"", "line\nbreak", "../../etc", "'; DROP TABLE prefs; --", ""};
    // The process id keeps test processes running side by side from sharing a file.
    auto path = std::filesystem::temp_directory_path() /
                ("dunesprint-prefs-" + std::to_string(::getpid()) + ".sqlite");
    // Drops a file left by an earlier run that had the same process id; removing a missing file is
    // not an error.
    std::filesystem::remove(path);
    // Replaces the fixture's in-memory store, so `store` must not be touched from here on.
    prefs::Prefs::Use(std::make_unique<prefs::SqlitePreferenceStore>(path));
    for (const auto& k : keys) UserPrefsManager::SetBool(k, true);
    UserPrefsManager::SetString("gone", "x");
    UserPrefsManager::DeleteKey("gone");
    // What is on disk while the first store is still open.
    auto saved = testing_support::SavedStore(path);
    // A separate store, so the values come from the file and not from the memory of the one that
    // wrote them.
    auto& reopened = *saved;
    for (const auto& k : keys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(reopened.GetString(k), "true");
    }
    EXPECT_FALSE(reopened.HasKey("gone"));
    // Both stores are let go before their files are deleted.
    prefs::Prefs::Use(nullptr);
    saved.reset();
    // The empty suffix is the database itself; SQLite keeps -wal and -shm files beside it in
    // write-ahead mode.
    for (auto suffix : {"", "-wal", "-shm", ".saved", ".saved-wal", ".saved-shm"})
        std::filesystem::remove(path.string() + suffix);
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
}

} // namespace
