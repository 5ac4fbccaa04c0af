/*
 * Writes records through the static journal and reads the file back as one JSON object per line.
 * The tests cover what a line holds, which values are kept out of it, and how opening, closing and
 * reopening affect the file. The journal is shared by the process, so the fixture closes it after
 * each test and gives each test an absent file to begin with.
 */
#include "platform/services/Journal.h"

#include "tests/support/EngineFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class JournalTest : public testing_support::EngineTest {
protected:
    // The process id keeps test processes running side by side apart. A leftover file must go,
    // because opening appends and old lines would upset the counts.
    JournalTest() : path(std::filesystem::temp_directory_path() / ("journal-test-" + std::to_string(::getpid()))) {
        std::filesystem::remove(path);
    }
    ~JournalTest() override {
        services::Journal::Close();
        std::filesystem::remove(path);
    }
    // Tests call this while the journal is still open, so a record must have reached the file by
    // the time Record returns. A line that does not parse fails the test and is left out.
    std::vector<json::Value> Lines() {
        std::vector<json::Value> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            auto v = json::Parse(line);
            EXPECT_TRUE(v.ok()) << line;
            if (v.ok()) out.push_back(*v);
        }
        return out;
    }
    std::filesystem::path path;
};

TEST_F(JournalTest, OneLinePerCallWithKindFrameAndFields) {
    ASSERT_TRUE(services::Journal::Open(path));
    Frames(3);
    services::Journal::Record("analytics_event", {{"name", "SceneOpened"}, {"value", "\xD8\xB3"}});
    services::Journal::Record("quit");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "analytics_event");
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[0]["name"], "SceneOpened");
    EXPECT_EQ(lines[0]["value"], "\xD8\xB3");
    EXPECT_EQ(lines[1]["kind"], "quit");

    // The file must be readable and writable by its owner alone, whatever fields it holds.
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(JournalTest, SecretLookingFieldsAreRedactedAndReservedNamesKept) {
    ASSERT_TRUE(services::Journal::Open(path));
    // The secret names differ in case and in where the telling word stands, and all must be
    // caught. The caller's own "kind" must not replace the one given as the first argument.
    services::Journal::Record("web_request", {{"method", "POST"},
                                              {"authToken", "abc"},
                                              {"Password", "p"},
                                              {"Authorization", "bearer x"},
                                              {"kind", "forged"}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "web_request");
    EXPECT_EQ(lines[0]["method"], "POST");
    for (const char* name : {"authToken", "Password", "Authorization"}) EXPECT_EQ(lines[0][name], "<redacted>") << name;
}

TEST_F(JournalTest, WebRequestsKeepMethodPathAndHeaderNamesOnly) {
    ASSERT_TRUE(services::Journal::Open(path));
    // Scheme, host, query and fragment are dropped, leaving /api/change_name; the second address
    // has no path and is recorded as "/".
    services::Journal::RecordWebRequest("POST", "https://api.example.org/api/change_name?token=abc#x",
                                        {"Authorization", "Content-Type"});
    services::Journal::RecordWebRequest("GET", "https://api.example.org", {});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["method"], "POST");
    EXPECT_EQ(lines[0]["path"], "/api/change_name");
    EXPECT_EQ(lines[0]["headers"], json::Value::array({"Authorization", "Content-Type"}));
    EXPECT_EQ(lines[1]["path"], "/");
    // Searches the raw text, so the query's token would be found in whatever field it had slipped
    // into.
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("abc"), std::string::npos);
}

TEST_F(JournalTest, ClosedJournalWritesNothingAndAppendsWhenOpenedAgain) {
    services::Journal::Record("ignored");
    ASSERT_TRUE(services::Journal::Open(path));
    services::Journal::Record("first");
    services::Journal::Close();
    // Recording while closed is dropped without an error, both before the first Open and between
    // the two, so just "first" and "second" remain.
    services::Journal::Record("ignored");
    ASSERT_TRUE(services::Journal::Open(path));
    services::Journal::Record("second");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "second");
}

TEST_F(JournalTest, UnopenablePathIsAnErrorAndLeavesTheJournalOff) {
    // The fixture removed the file at path, so the directories below it do not exist and the open
    // must fail.
    EXPECT_FALSE(services::Journal::Open(path / "no" / "such" / "dir"));
    EXPECT_FALSE(services::Journal::IsOpen());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Journal: cannot open"));
}

} // namespace
