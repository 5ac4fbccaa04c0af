// The game opened by an invite link: the link is read as the system's launch link, five seconds of game
// time after the deep-link handler starts, and the invite pop-up shows the inviter.
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeepLinkRunTest : public dunesprint_testing::ServiceFolderTest {
protected:
    apptest::GameProcessResult Run(const std::string& link) {
        return apptest::RunGameProcess(dir, {"--headless", "--frames", "420", "--prefs", (dir / "prefs.sqlite").string(), "--journal",
                                             (dir / "journal.jsonl").string(), "--web-service", ServiceUrl(), "--deeplink", link});
    }
};

TEST_F(DeepLinkRunTest, TheLaunchLinkOpensTheInvitePopUpAndThePasswordStaysOutOfLogAndJournal) {
    auto run = Run("dunesprintorvan://join?room=Room+5&pass=s3cret&player=Driver7");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("[DeepLink] Absolute URL on Start: dunesprintorvan://join?room=Room+5&pass=&player=Driver7"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[DeepLink] Parsed -> Room: Room 5, Player: Driver7"), std::string::npos);
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos);
    EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
    for (const auto& line : apptest::ReadLines(dir / "journal.jsonl")) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(DeepLinkRunTest, ALaunchLinkThatIsNotAnInviteIsRefusedWithItsReason) {
    auto run = Run("dunesprintorvan://join?room=Room%zz&pass=s3cret&player=Driver7");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("[DeepLink] Not an invite (a bad escape); nothing shown."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos);
}

} // namespace
