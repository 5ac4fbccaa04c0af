/*
 * Shares a room through a scripted share sheet and checks the returned link, the one request the
 * sheet got, and what reached log and journal. The password has to travel in the link, or the
 * guest couldn't enter, yet must appear in neither record.
 */
#include "online/InviteLink.h"
#include "online/InviteSharer.h"
#include "platform/services/ShareSheet.h"
#include "shell/WebServiceClient.h"
#include "tests/online/JournalFile.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class InviteSharerTest : public testing_support::EngineTest {};

TEST_F(InviteSharerTest, SharesTheRoomsLinkOnTheSharePageAndKeepsThePasswordOutOfLogAndJournal) {
    // The default sheet is shared by the whole process, so requests from an earlier test are
    // dropped first.
    services::ShareSheet::Default().Reset();
    services::ShareSheet::Default().ScriptResult("Completed", "Messages");
    Orvanta::WebServiceClient::SetBaseUrl("https://api.dunesprint.example");
    std::string link;
    std::string journal = online_tests::JournalOf([&] {
        link = Orvanta::InviteSharer::Share("Room 5", "s3cret", "Driver7");
        // The frame runs inside the capture, so that the share's result is handled while the
        // journal is still open.
        Frames(1);
    });

    EXPECT_EQ(link, "dunesprintorvan://join?room=Room+5&pass=s3cret&player=Driver7");
    const auto& requests = services::ShareSheet::Default().requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string shareUrl = Orvanta::InviteLink::SharePageUrl("https://api.dunesprint.example/share", link);
    EXPECT_EQ(requests[0].subject, "Dunesprint");
    EXPECT_EQ(requests[0].url, shareUrl);
    // The address is sent both in its own field and at the end of the text.
    EXPECT_EQ(requests[0].text, "رسالة من Driver7\r\nجهّز موترك وتعال! :racing_car: الروم شغّال نبي نولعها!\n\n" + shareUrl);
    EXPECT_TRUE(log.Contains("[DeepLink Generation] Room: Room 5, Player: Driver7"));
    EXPECT_TRUE(log.Contains("Share result: Completed, selected app: Messages"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;

    EXPECT_NE(journal.find("\"share\""), std::string::npos);
    EXPECT_EQ(journal.find("s3cret"), std::string::npos) << journal;
}

TEST_F(InviteSharerTest, ARoomWithoutANameOrAPlayerWithoutOneGetsThePlaceholders) {
    services::ShareSheet::Default().Reset();
    // An empty room becomes N/A, with its slash escaped as %2F, and an empty player becomes
    // Player; an empty password stays empty.
    EXPECT_EQ(Orvanta::InviteSharer::Share("", "", ""), "dunesprintorvan://join?room=N%2FA&pass=&player=Player");
}

} // namespace
