/*
 * Drives the preference store against real files in a temporary folder: what survives reopening,
 * what a save commits, and how damaged, foreign, linked, locked or unwritable files are met. Tests
 * write through one store, then let go of it and open another on the same path, because a second
 * store is refused while the first holds the file. Snapshot() is the way to look at the saved
 * state while a writer is still open. The captured log is part of the expected behaviour, so loops
 * clear it before the step they judge.
 */
#include "platform/prefs/SqlitePreferenceStore.h"

#include "TempDir.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SavedStore.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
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
    // Each call builds a separate store on the same path, so the earlier one must be destroyed
    // first unless the test is about two at once.
    std::unique_ptr<SqlitePreferenceStore> Open() { return std::make_unique<SqlitePreferenceStore>(_file); }

    // stat() follows links, so for a link this gives the target's mode. The status starts zeroed,
    // so a failed call records a failure and yields 0 instead of stray bits.
    static unsigned Mode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 0777;
    }

    // Usable while a writer still has the file open, where Open() would give a store that is not
    // open.
    std::unique_ptr<SqlitePreferenceStore> Snapshot() { return testing_support::SavedStore(_file); }

    // An SQLite file made by someone else, from SQL.
    void MakeDatabase(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        // EXPECT rather than ASSERT, because an early return here would skip the close and leave
        // the handle on the file.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Members are built in this order and _file is derived from _dir, so _dir has to stay first.
    // Being first also makes it the last destroyed, after the log capture.
    TempDir _dir;
    fs::path _file = _dir / "prefs.sqlite";
    testing_support::LogCapture _log;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopeningExactly) {
    // Values that a detour through text or a flush to zero would spoil: 1e-38f is already below
    // the smallest normal float, about 1.18e-38.
    const float floats[] = {0.1f, -0.0f, 1e-38f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // The explicit length keeps the bytes after the NUL; without it the string would end after
    // four characters. The quotes and the SQL would break a statement pasted together from text.
    const std::string text("nul \0 inside, 'quotes'; DROP TABLE prefs; --", 44);
    {
        auto store = Open();
        ASSERT_TRUE(store->IsOpen()) << _log.Dump();
        for (std::size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->SetInt("min", std::numeric_limits<int>::min());
        store->SetInt("max", std::numeric_limits<int>::max());
        store->SetString(text, text);
        store->SetString("", "empty key");
        // Saved first as an integer and then as a string, so the second save has to replace a row
        // of another type that is already in the file.
        store->SetInt("retyped", 5);
        ASSERT_TRUE(store->Save());
        store->SetString("retyped", "five");
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        // The default of 7 is none of the stored values, so a lost key cannot pass for a match.
        float read = store->GetFloat("f" + std::to_string(i), 7.0f);
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            // Compared as bits, because -0.0f == 0.0f and a lost sign would otherwise go
            // unnoticed.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(floats[i]));
        }
    }
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetString(text), text);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->GetString("retyped"), "five");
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
        // Scoped so that the snapshot is gone before the writer saves again.
        auto before = Snapshot();
        EXPECT_EQ(before->GetInt("kept"), 1);
        EXPECT_FALSE(before->HasKey("unsaved"));
        EXPECT_TRUE(before->HasKey("deleted"));
    }
    ASSERT_TRUE(writer->Save());
    {
        auto after = Snapshot();
        EXPECT_EQ(after->GetInt("kept"), 10);
        EXPECT_EQ(after->GetInt("unsaved"), 3);
        EXPECT_FALSE(after->HasKey("deleted"));
    }

    // The order counts: the clear takes everything set before it, while "fresh", set after it in
    // the same save, has to survive.
    writer->DeleteAll();
    writer->SetInt("fresh", 4);
    // DeleteAll() is pending like any other change, so the file still has its old keys until the
    // save.
    EXPECT_TRUE(Snapshot()->HasKey("kept"));
    ASSERT_TRUE(writer->Save());
    auto cleared = Snapshot();
    EXPECT_FALSE(cleared->HasKey("kept"));
    EXPECT_FALSE(cleared->HasKey("unsaved"));
    EXPECT_EQ(cleared->GetInt("fresh"), 4);
}

TEST_F(SqliteStoreTest, ClosingSavesWhatIsPending) {
    // The temporary store dies at the end of the statement, so its destructor does the saving, and
    // the file is free again for the next line.
    Open()->SetString("LAST_NOTIFICATION", "{}");
    EXPECT_EQ(Open()->GetString("LAST_NOTIFICATION"), "{}");
}

TEST_F(SqliteStoreTest, AcceptsValuesOfSeveralMegabytes) {
    std::string big(8 << 20, '\0');
    // The pattern repeats every 251 bytes, which does not divide a page size: 4096 leaves a
    // remainder of 80, so a page landing in the wrong place would show. It also contains zero
    // bytes.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    {
        auto store = Open();
        store->SetString("car_DamageData", big);
        ASSERT_TRUE(store->Save()) << _log.Dump();
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of eight megabytes.
    EXPECT_TRUE(Open()->GetString("car_DamageData") == big);
}

TEST_F(SqliteStoreTest, FileIsPrivateToItsOwner) {
    ::umask(022);
    {
        // Under the umask of 022 a file created with the usual 0666 would come out as 0644, so
        // 0600 has to be the store's own doing.
        auto store = Open();
        store->SetInt("a", 1);
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(Mode(_file), 0600u);
        // Checked while the store is open, because SQLite removes these side files when the last
        // connection closes cleanly. Whether they exist depends on the journal mode, hence the
        // test for existence.
        for (auto suffix : {"-wal", "-shm"}) {
            if (fs::exists(_file.string() + suffix)) {
                EXPECT_EQ(Mode(_file.string() + suffix), 0600u) << suffix;
            }
        }
    }
    // Loosened while no store is open, to show that opening an existing file tightens it again and
    // keeps its contents.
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
    // Read only after that store has closed, since until then part of a save may still sit in a
    // journal beside the file.
    validStore = TempDir::ReadFile(_dir / "valid.sqlite");
    // The rows capture by reference and run in the loop below, so the garbage and the valid bytes
    // must outlive the table. The cut at 1500 bytes falls inside a page, as SQLite page sizes are
    // powers of two from 512 up.
    const Case cases[] = {
        {"garbage bytes", [&] { TempDir::WriteFile(_file, garbage); }},
        {"garbage with a journal", [&] {
             TempDir::WriteFile(_file, garbage);
             TempDir::WriteFile(_file.string() + "-wal", garbage);
         }},
        {"truncated store", [&] { TempDir::WriteFile(_file, validStore.substr(0, 1500)); }},
        {"another program's database", [&] { MakeDatabase("CREATE TABLE scores(name TEXT, points INT)"); }},
        {"our mark, wrong table", [&] {
             // The application id is the one the store accepts, so only the columns give this file
             // away.
             MakeDatabase("PRAGMA application_id=1146310726; CREATE TABLE prefs(name TEXT, data BLOB)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing by prefix takes the side files and the moved copies of the previous case too,
        // so the numbering starts over, while valid.sqlite stays.
        for (const auto& entry : fs::directory_iterator(_dir.path()))
            if (entry.path().filename().string().starts_with("prefs")) fs::remove(entry.path());
        c.make();
        std::string original = TempDir::ReadFile(_file);
        // Takes the first free name, so the move has to go on to number 2 without overwriting this
        // one.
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
        // Lets go of the file, which the next Open() needs.
        store.reset();
        EXPECT_EQ(Open()->GetInt("b"), 2);
    }
}

TEST_F(SqliteStoreTest, UnopenablePathKeepsValuesInMemoryAndSavesFail) {
    TempDir::WriteFile(_dir / "file", "x");
    // A regular file stands where a folder is needed, so this path cannot be created, even by
    // root.
    SqlitePreferenceStore store(_dir / "file" / "prefs.sqlite");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "kept in memory only")) << _log.Dump();
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "Preferences not saved"));
    EXPECT_EQ(TempDir::ReadFile(_dir / "file"), "x");
}

TEST_F(SqliteStoreTest, LinksAtTheStorePathsAreNeverFollowed) {
    ::umask(022);
    const fs::path target = _dir / "target";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(std::string("link at prefs.sqlite") + suffix);
        for (const auto& entry : fs::directory_iterator(_dir.path())) fs::remove(entry.path());
        // A link in place of the database needs nothing beforehand, but one in place of a side
        // file only matters next to a real store, so that is made first.
        if (*suffix) {
            auto store = Open();
            store->SetInt("a", 1);
            ASSERT_TRUE(store->Save());
        }
        TempDir::WriteFile(target, "someone else's file");
        // Set explicitly, so that the store's tightening to 0600 would show on the target if it
        // went through the link.
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        // The link cannot be created over an existing file. Removing a side file that is already
        // gone is no error.
        fs::remove(_file.string() + suffix);
        fs::create_symlink(target, _file.string() + suffix);
        _log.Clear();

        auto store = Open();
        EXPECT_FALSE(store->IsOpen());
        EXPECT_TRUE(_log.Contains(LogLevel::Error, "symbolic link")) << _log.Dump();
        store->SetInt("b", 2);
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(Mode(target), 0644u);
        EXPECT_EQ(TempDir::ReadFile(target), "someone else's file");
        EXPECT_TRUE(fs::is_symlink(_file.string() + suffix));
    }
}

TEST_F(SqliteStoreTest, StoreCutShortIsMovedAsideAndWhatIsReadableKept) {
    const std::string filler(300, 'x');
    {
        auto store = Open();
        // 400 values of 300 bytes make about 120,000 bytes, so the entries spread over many pages
        // and a cut leaves some of them whole.
        for (int i = 0; i < 400; ++i) store->SetString(fmt::format("key{:03}", i), filler);
        store->SetInt("Currency", 1234);
        ASSERT_TRUE(store->Save());
    }
    const std::string whole = TempDir::ReadFile(_file);
    ASSERT_GT(whole.size(), 16384u);
    // Half the file, all but its last 4096 bytes, only the first 4096, nothing, and one byte.
    // SQLite by itself takes an empty file for a new database, yet here it too must be moved aside
    // and reported.
    for (std::size_t size : {whole.size() / 2, whole.size() - 4096, std::size_t{4096}, std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(size);
        for (const auto& entry : fs::directory_iterator(_dir.path())) fs::remove(entry.path());
        TempDir::WriteFile(_file, whole.substr(0, size));
        _log.Clear();

        auto store = Open();
        EXPECT_TRUE(store->IsOpen());
        EXPECT_EQ(_log.Count("moved to " + _file.string() + ".corrupt-1"), 1) << _log.Dump();
        EXPECT_EQ(TempDir::ReadFile(_file.string() + ".corrupt-1"), whole.substr(0, size));
        int kept = 0;
        // Counts only values that equal the filler in full, so an entry that came back shortened
        // is not counted as kept.
        for (int i = 0; i < 400; ++i) kept += store->GetString(fmt::format("key{:03}", i)) == filler;
        // Whatever comes back is whole; the first pages of a half store still hold entries.
        if (size >= whole.size() / 2) {
            EXPECT_GT(kept, 0) << _log.Dump();
        }
        store->SetInt("b", 2);
        ASSERT_TRUE(store->Save()) << _log.Dump();
        store.reset();
        _log.Clear();
        // The rescued entries must have reached the new file: the same number is found again, and
        // this opening reports no damage.
        auto reopened = Open();
        EXPECT_EQ(reopened->GetInt("b"), 2);
        int keptAgain = 0;
        for (int i = 0; i < 400; ++i) keptAgain += reopened->GetString(fmt::format("key{:03}", i)) == filler;
        EXPECT_EQ(keptAgain, kept);
        EXPECT_FALSE(_log.Contains(LogLevel::Error, "")) << _log.Dump();
    }
}

TEST_F(SqliteStoreTest, ValueOfAnotherTypeIsNamedInOneWarning) {
    struct Case {
        const char* sql;
        const char* storedAs;
    };
    // Three of these could be converted to about 1000, the blob holding 0x03e8, which is 1000. The
    // reader must still give the caller's default instead of converting.
    const Case cases[] = {
        {"'1000'", "text"}, {"1000.5", "a real number"}, {"x'03e8'", "a blob"}, {"NULL", "NULL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        fs::remove(_file);
        // The value column has no declared type, so SQLite keeps what is inserted as it is; an
        // INTEGER column would turn '1000' into a number.
        MakeDatabase(fmt::format("PRAGMA application_id=1146310726; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT "
                                 "NULL, value) WITHOUT ROWID; INSERT INTO prefs VALUES('Currency', {})",
                                 c.sql)
                         .c_str());
        _log.Clear();
        auto store = Open();
        EXPECT_EQ(store->GetInt("Currency", 7), 7);
        // The second read gets the default again but must not add a second warning.
        EXPECT_EQ(store->GetInt("Currency", 7), 7);
        EXPECT_EQ(_log.lines().size(), 1u) << _log.Dump();
        EXPECT_TRUE(_log.Contains(LogLevel::Warning, std::string("\"Currency\" is stored as ") + c.storedAs +
                                                         ", not as an integer"))
            << _log.Dump();
    }
}

TEST_F(SqliteStoreTest, OneStoreHoldsTheFileAtATime) {
    auto first = Open();
    first->SetInt("Currency", 10);
    ASSERT_TRUE(first->Save());
    {
        auto second = Open();
        EXPECT_FALSE(second->IsOpen());
        EXPECT_TRUE(second->HeldElsewhere());
        EXPECT_TRUE(_log.Contains(LogLevel::Error, "in use by another process")) << _log.Dump();
        EXPECT_FALSE(second->HasKey("Currency"));
        // Stays in the second store's memory. Neither its Save() nor its closing may bring 99 into
        // the file, which the third store confirms by reading 20.
        second->SetInt("Currency", 99);
        EXPECT_FALSE(second->Save());
    }
    // Not saved explicitly: the first store writes it on closing, so it must still have its hold
    // after the second has come and gone.
    first->SetInt("Currency", 20);
    first.reset();
    auto third = Open();
    EXPECT_TRUE(third->IsOpen());
    EXPECT_FALSE(third->HeldElsewhere());
    EXPECT_EQ(third->GetInt("Currency"), 20);
}

// Runs as a user who cannot write the file (root writes any file, so a root run drops to nobody first), in
// a folder it can write and in one it cannot (where SQLite has nowhere to put the journal's index).
TEST_F(SqliteStoreTest, ReadOnlyStoreIsReadAndSaysProgressCannotBeSaved) {
    const bool root = ::geteuid() == 0;
    const uid_t player = root ? 65534 : ::geteuid();
    for (bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "writable folder" : "read-only folder");
        ASSERT_EQ(::chmod(_dir.path().c_str(), 0755), 0);
        for (const auto& entry : fs::directory_iterator(_dir.path())) fs::remove(entry.path());
        // With mode 0755 and root as owner, the unprivileged user can list the folder but not
        // write to it.
        if (root) ASSERT_EQ(::chown(_dir.path().c_str(), 0, 0), 0);
        {
            auto store = Open();
            store->SetInt("Currency", 321);
            store->SetString("PlayerName", "Noor");
        }
        ASSERT_EQ(::chmod(_file.c_str(), 0400), 0);
        if (root) ASSERT_EQ(::chown(_file.c_str(), player, player), 0);
        // As root the folder becomes writable by changing its owner; an ordinary user owns it
        // already, so the next line takes the write permission away instead.
        if (root && folderWritable) ASSERT_EQ(::chown(_dir.path().c_str(), player, player), 0);
        if (!root && !folderWritable) ASSERT_EQ(::chmod(_dir.path().c_str(), 0555), 0);
        const std::string before = TempDir::ReadFile(_file);
        // The block runs in a child process, so the dropped user id does not stay with the test
        // run. The group goes first, because after setuid() there would be no right left to change
        // it. Code 3 means the drop failed, 1 that an expectation did not hold. _Exit() runs no
        // destructors, so the child's store is not closed in the normal way.
        EXPECT_EXIT(
            {
                if (root && (::setgid(player) != 0 || ::setuid(player) != 0)) std::_Exit(3);
                testing_support::LogCapture log;
                auto store = Open();
                store->SetInt("Currency", 1);
                const bool saved = store->Save();
                const bool ok = store->IsReadOnly() && store->GetString("PlayerName") == "Noor" && !saved &&
                                log.Contains(LogLevel::Error, "progress cannot be saved");
                std::fputs(log.Dump().c_str(), stderr);
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(TempDir::ReadFile(_file), before);
        // Gives the folder back its write permission, without which the next round and the final
        // cleanup could not remove the files.
        ASSERT_EQ(::chmod(_dir.path().c_str(), 0755), 0);
        if (root) ASSERT_EQ(::chown(_dir.path().c_str(), 0, 0), 0);
    }
}

TEST(SqlitePreferenceStorePath, DefaultIsInTheUsersDataFolder) {
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    // The path is worked out from the environment at the call, so the changed variables below give
    // a different answer in the same process.
    EXPECT_EQ(SqlitePreferenceStore::DefaultPath(), fs::path("/data/home/dunesprint/prefs.sqlite"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/player", 1);
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the folder under HOME is
    // used.
    EXPECT_EQ(SqlitePreferenceStore::DefaultPath(), fs::path("/home/player/.local/share/dunesprint/prefs.sqlite"));
}

} // namespace
