#include "platform/prefs/SqlitePreferenceStore.h"

#include "TempDir.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using prefs::SqlitePreferenceStore;

class SqliteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqlitePreferenceStore> Open() { return std::make_unique<SqlitePreferenceStore>(_file); }

    static unsigned Mode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 0777;
    }

    // An SQLite file made by someone else, from SQL.
    void MakeDatabase(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    TempDir _dir;
    fs::path _file = _dir / "prefs.sqlite";
    testing_support::LogCapture _log;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopeningExactly) {
    const float floats[] = {0.1f, -0.0f, 1e-38f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    const std::string text("nul \0 inside, 'quotes'; DROP TABLE prefs; --", 44);
    {
        auto store = Open();
        ASSERT_TRUE(store->IsOpen()) << _log.Dump();
        for (std::size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->SetInt("min", std::numeric_limits<int>::min());
        store->SetInt("max", std::numeric_limits<int>::max());
        store->SetString(text, text);
        store->SetString("", "empty key");
        store->SetInt("retyped", 5);
        ASSERT_TRUE(store->Save());
        store->SetString("retyped", "five");
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        float read = store->GetFloat("f" + std::to_string(i), 7.0f);
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(floats[i]));
        }
    }
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetString(text), text);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->GetString("retyped"), "five");
    EXPECT_EQ(store->GetInt("retyped", -1), -1);
    EXPECT_TRUE(_log.lines().empty()) << _log.Dump();
}

TEST_F(SqliteStoreTest, OnlySavedChangesReachTheFile) {
    auto writer = Open();
    writer->SetInt("kept", 1);
    writer->SetInt("deleted", 2);
    ASSERT_TRUE(writer->Save());

    // Another reader of the file sees what a process killed now would leave behind.
    writer->SetInt("kept", 10);
    writer->SetInt("unsaved", 3);
    writer->DeleteKey("deleted");
    {
        auto before = Open();
        EXPECT_EQ(before->GetInt("kept"), 1);
        EXPECT_FALSE(before->HasKey("unsaved"));
        EXPECT_TRUE(before->HasKey("deleted"));
    }
    ASSERT_TRUE(writer->Save());
    {
        auto after = Open();
        EXPECT_EQ(after->GetInt("kept"), 10);
        EXPECT_EQ(after->GetInt("unsaved"), 3);
        EXPECT_FALSE(after->HasKey("deleted"));
    }

    writer->DeleteAll();
    writer->SetInt("fresh", 4);
    EXPECT_TRUE(Open()->HasKey("kept"));
    ASSERT_TRUE(writer->Save());
    auto cleared = Open();
    EXPECT_FALSE(cleared->HasKey("kept"));
    EXPECT_FALSE(cleared->HasKey("unsaved"));
    EXPECT_EQ(cleared->GetInt("fresh"), 4);
}

TEST_F(SqliteStoreTest, ClosingSavesWhatIsPending) {
    Open()->SetString("LAST_NOTIFICATION", "{}");
    EXPECT_EQ(Open()->GetString("LAST_NOTIFICATION"), "{}");
}

TEST_F(SqliteStoreTest, AcceptsValuesOfSeveralMegabytes) {
    std::string big(8 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    {
        auto store = Open();
        store->SetString("car_DamageData", big);
        ASSERT_TRUE(store->Save()) << _log.Dump();
    }
    EXPECT_TRUE(Open()->GetString("car_DamageData") == big);
}

TEST_F(SqliteStoreTest, FileIsPrivateToItsOwner) {
    ::umask(022);
    {
        auto store = Open();
        store->SetInt("a", 1);
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(Mode(_file), 0600u);
        for (auto suffix : {"-wal", "-shm"}) {
            if (fs::exists(_file.string() + suffix)) {
                EXPECT_EQ(Mode(_file.string() + suffix), 0600u) << suffix;
            }
        }
    }
    ASSERT_EQ(::chmod(_file.c_str(), 0644), 0);
    auto store = Open();
    EXPECT_EQ(Mode(_file), 0600u);
    EXPECT_EQ(store->GetInt("a"), 1);
}

TEST_F(SqliteStoreTest, FileThatIsNotOursIsMovedAsideAndDefaultsUsed) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::string garbage = "this is not a database at all, just some bytes..." + std::string(4000, '\x5a');
    std::string validStore;
    {
        SqlitePreferenceStore store(_dir / "valid.sqlite");
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Save());
    }
    validStore = TempDir::ReadFile(_dir / "valid.sqlite");
    const Case cases[] = {
        {"garbage bytes", [&] { TempDir::WriteFile(_file, garbage); }},
        {"garbage with a journal", [&] {
             TempDir::WriteFile(_file, garbage);
             TempDir::WriteFile(_file.string() + "-wal", garbage);
         }},
        {"truncated store", [&] { TempDir::WriteFile(_file, validStore.substr(0, 1500)); }},
        {"another program's database", [&] { MakeDatabase("CREATE TABLE scores(name TEXT, points INT)"); }},
        {"our mark, wrong table", [&] {
             MakeDatabase("PRAGMA application_id=1146310726; CREATE TABLE prefs(name TEXT, data BLOB)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(_dir.path()))
            if (entry.path().filename().string().starts_with("prefs")) fs::remove(entry.path());
        c.make();
        std::string original = TempDir::ReadFile(_file);
        TempDir::WriteFile(_file.string() + ".corrupt-1", "an older one");
        _log.Clear();

        auto store = Open();
        EXPECT_TRUE(store->IsOpen());
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(_log.Contains(LogLevel::Error, "moved to " + _file.string() + ".corrupt-2")) << _log.Dump();
        EXPECT_TRUE(TempDir::ReadFile(_file.string() + ".corrupt-2") == original) << "moved file differs";
        EXPECT_EQ(TempDir::ReadFile(_file.string() + ".corrupt-1"), "an older one");

        store->SetInt("b", 2);
        ASSERT_TRUE(store->Save()) << _log.Dump();
        store.reset();
        EXPECT_EQ(Open()->GetInt("b"), 2);
    }
}

TEST_F(SqliteStoreTest, UnopenablePathKeepsValuesInMemoryAndSavesFail) {
    TempDir::WriteFile(_dir / "file", "x");
    SqlitePreferenceStore store(_dir / "file" / "prefs.sqlite");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "kept in memory only")) << _log.Dump();
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "Preferences not saved"));
    EXPECT_EQ(TempDir::ReadFile(_dir / "file"), "x");
}

TEST(SqlitePreferenceStorePath, DefaultIsInTheUsersDataFolder) {
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(SqlitePreferenceStore::DefaultPath(), fs::path("/data/home/dunesprint/prefs.sqlite"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SqlitePreferenceStore::DefaultPath(), fs::path("/home/player/.local/share/dunesprint/prefs.sqlite"));
}

} // namespace
