// Voice through the room service on the loopback transport: only members of a game room hear each other.
#include "platform/net/RoomService.h"
#include "platform/voice/ServiceVoiceTransport.h"
#include "platform/voice/ToneSource.h"
#include "platform/voice/VoiceClient.h"
#include "tests/platform/net/RoomServiceFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using voice::VoiceClient;

// A made private room "Room 5" and B joined it with its password; C is on the service, outside it.
class ServiceVoiceTest : public ::testing::Test, protected net::testing::RoomServiceFixture {
protected:
    // Clients are addressed by index in the order they go online: 0 is A, 1 is B and 2 is C.
    // Settle after each request lets it reach the service, so the room exists before B asks to
    // join it.
    ServiceVoiceTest() {
        net::ServiceClient& a = Online("A");
        net::ServiceClient& b = Online("B");
        Online("C");
        EXPECT_TRUE(a.CreateRoom("Room 5", PrivateOptions("abc123")));
        Settle();
        EXPECT_TRUE(b.JoinRoom("Room 5", "abc123"));
        Settle();
        EXPECT_TRUE(a.InRoom() && b.InRoom());
        for (std::size_t i = 0; i < 3; ++i) {
            // The voice client at index i talks through the service client at the same index,
            // which is what lets ActorOf and HeardFrom use one number for both.
            voices.push_back(std::make_unique<VoiceClient>(std::make_unique<voice::ServiceVoiceTransport>(ClientOf(i))));
            voices.back()->SetSource(std::make_unique<voice::ToneSource>(300.0f + 150.0f * static_cast<float>(i), 0.4f));
        }
    }
    // `seconds` of game time: every voice client sends, the wire runs.
    void Run(double seconds) {
        // Adding up 1/60 does not give round sums, so t may end just below the target. The small
        // margin keeps that from causing an extra step: Run(2.0) takes 120 steps.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
            // The voice clients all update before the wire moves, so what they send in a step can
            // travel in that same step.
            for (auto& v : voices) v->Update(1.0 / 60.0);
            Settle(1, 1.0 / 60.0);
        }
    }
    VoiceClient& V(std::size_t i) { return *voices[i]; }
    // Speakers are looked up by this name. The number is read from the client at the time of the
    // call, so a test that needs it after a player has left must fetch it beforehand.
    std::string ActorOf(std::size_t i) { return "actor " + std::to_string(ClientOf(i).LocalPlayer().actorNumber); }
    // Gives 0 both when there is no speaker and when a speaker has received nothing; tests that
    // must tell these apart call FindSpeaker themselves.
    std::uint64_t HeardFrom(std::size_t listener, std::size_t talker) {
        auto* s = V(listener).FindSpeaker(ActorOf(talker));
        return s ? s->framesReceived() : 0;
    }

    testing_support::LogCapture log;
    // Members are destroyed in reverse order and before the base classes, so the voice clients go
    // first, ahead of the log and of the fixture whose clients their transports were made from.
    std::vector<std::unique_ptr<VoiceClient>> voices;
};

TEST_F(ServiceVoiceTest, MembersHearEachOtherAndOneOutsideTheRoomHearsNothing) {
    V(0).FollowGameRoom("Room 5");
    V(1).FollowGameRoom("Room 5");
    V(2).ConnectAndJoinRoom("Room 5");  // C knows the name, is not in the room
    Run(2.0);
    EXPECT_TRUE(V(0).InRoom());
    EXPECT_TRUE(V(1).InRoom());
    EXPECT_FALSE(V(2).InRoom());
    EXPECT_TRUE(log.Contains("Voice room refused: not a member of that game room"));
    // 100 frames in 2 s means about 50 a second. The margin of 3 leaves room for the frames around
    // joining.
    EXPECT_NEAR(static_cast<double>(HeardFrom(1, 0)), 100.0, 3.0);
    EXPECT_NEAR(static_cast<double>(HeardFrom(0, 1)), 100.0, 3.0);
    EXPECT_NEAR(V(1).FindSpeaker(ActorOf(0))->receivedLevelDb(), V(0).sentLevelDb(), 3.0);
    EXPECT_NEAR(V(0).FindSpeaker(ActorOf(1))->receivedLevelDb(), V(1).sentLevelDb(), 3.0);
    EXPECT_TRUE(V(2).speakers().empty());
    EXPECT_EQ(V(0).FindSpeaker(ActorOf(2)), nullptr);
}

TEST_F(ServiceVoiceTest, FramesSentFromOutsideAVoiceRoomReachNoOne) {
    V(0).FollowGameRoom("Room 5");
    V(1).FollowGameRoom("Room 5");
    Run(0.2);
    // C talks straight onto the wire, never admitted.
    net::WireWriter frame(net::Op::Voice);
    // The second number is the payload length in bytes, and 4 bytes fit the one word that follows.
    // The frame is therefore well formed, and it is the sender's place outside the voice room that
    // keeps it from the others.
    frame.AddInt(0).AddInt(4).AddInt(0x03020108);
    for (int i = 0; i < 20; ++i) ClientOf(2).SendVoice(frame, net::Channel::Unreliable);
    Run(0.5);
    EXPECT_EQ(V(0).FindSpeaker(ActorOf(2)), nullptr);
    EXPECT_EQ(V(1).FindSpeaker(ActorOf(2)), nullptr);
}

TEST_F(ServiceVoiceTest, ALeaverIsSilentWithinASecond) {
    V(0).FollowGameRoom("Room 5");
    V(1).FollowGameRoom("Room 5");
    Run(1.0);
    // About 50 frames are due after one second. The check proves that A really heard B, since
    // otherwise the missing speaker below would mean nothing.
    ASSERT_GT(HeardFrom(0, 1), 40u);
    ASSERT_TRUE(ClientOf(1).LeaveRoom(false));
    // Here the voice client is told as well, unlike in the next test, where it goes on sending.
    V(1).FollowGameRoom(std::nullopt);
    Run(1.0);
    EXPECT_EQ(V(0).FindSpeaker(ActorOf(1)), nullptr) << "A's speaker for B is gone";
    EXPECT_FALSE(V(1).InRoom());
}

TEST_F(ServiceVoiceTest, TheServiceTakesALeaverOutOfVoiceEvenIfItsVoiceClientGoesOnTalking) {
    V(0).FollowGameRoom("Room 5");
    V(1).FollowGameRoom("Room 5");
    Run(0.5);
    // Taken while B is still in the room, because its actor number is read from its current
    // player.
    const std::string b = ActorOf(1);
    ASSERT_TRUE(ClientOf(1).LeaveRoom(false));  // B's voice client is not told
    // Run updates B's voice client too, so B keeps talking. The first check shows the speaker is
    // removed within 0.1 s, the second that a further second of frames does not bring it back.
    Run(0.1);
    EXPECT_EQ(V(0).FindSpeaker(b), nullptr);
    Run(1.0);
    EXPECT_EQ(V(0).FindSpeaker(b), nullptr) << "nothing from B after it left";
}

TEST_F(ServiceVoiceTest, MalformedVoiceFramesAreDroppedAndCounted) {
    V(0).FollowGameRoom("Room 5");
    V(1).FollowGameRoom("Room 5");
    Run(0.2);
    struct Case { const char* name; net::WireWriter frame; };
    // Each frame breaks one rule: a length of 0, a length of 5000, a length of 9 bytes with a
    // single word, and a fitting length of 4 whose word is a string.
    Case cases[] = {
        {"no bytes", std::move(net::WireWriter(net::Op::Voice).AddInt(0).AddInt(0))},
        {"too long", std::move(net::WireWriter(net::Op::Voice).AddInt(0).AddInt(5000))},
        {"length and words differ", std::move(net::WireWriter(net::Op::Voice).AddInt(0).AddInt(9).AddInt(1))},
        {"a word that is not an int", std::move(net::WireWriter(net::Op::Voice).AddInt(0).AddInt(4).Add(std::string("abcd")))},
    };
    // The counters are read after the normal traffic above, so the checks below compare with these
    // values instead of with zero.
    const auto before = network.service().stats().malformedMessages;
    const auto relayed = network.service().stats().voiceFramesRelayed;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientOf(1).SendVoice(c.frame, net::Channel::Unreliable);
        // Settle moves the wire without updating the voice clients, so no ordinary frames are sent
        // in this loop and the relayed count must not change at all.
        Settle(1);
        EXPECT_EQ(network.service().stats().voiceFramesRelayed, relayed);
    }
    // Four cases, each counted exactly once.
    EXPECT_EQ(network.service().stats().malformedMessages - before, 4);
}

} // namespace
