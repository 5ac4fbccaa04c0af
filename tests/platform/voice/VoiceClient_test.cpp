/*
 * Runs three voice clients against an in-process hub and checks who hears whom, at what level, and
 * what happens when rooms change. Game tells the hub about a membership first and the client
 * second; Run then alternates client updates with hub pumps, since messages move only when the hub
 * is pumped. Sent and received frames and speaker objects are the evidence the cases compare. No
 * sound device or network is involved: every client speaks a generated tone.
 */
#include "platform/voice/LoopbackVoiceHub.h"
#include "platform/voice/ToneSource.h"
#include "platform/voice/VoiceClient.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using voice::VoiceClient;
using voice::VoiceClientState;

// Three players on one in-process service: A and B in game room "Room 5", C outside it.
class VoiceRoom : public ::testing::Test {
protected:
    // Peer ids start at 1, so A, B and C are peers 1, 2 and 3; cases that call the hub directly
    // rely on this. The tones are 300, 400 and 500 Hz.
    VoiceRoom() {
        for (int i = 0; i < 3; ++i) {
            clients[i] = std::make_unique<VoiceClient>(hub.CreateTransport(static_cast<net::VoiceRelay::PeerId>(i + 1)));
            clients[i]->SetUserId(std::string(1, static_cast<char>('A' + i)));
            clients[i]->SetSource(std::make_unique<voice::ToneSource>(300.0f + 100.0f * i, 0.5f));
        }
    }
    VoiceClient& A() { return *clients[0]; }
    VoiceClient& B() { return *clients[1]; }
    VoiceClient& C() { return *clients[2]; }

    // The game client of `i` joined `room` (or left, nullopt); the voice client follows.
    void Game(int i, std::optional<std::string> room) {
        // The hub has to know the membership before the client asks for the voice room, because it
        // refuses peers that are not in the game room.
        hub.SetGameRoom(static_cast<net::VoiceRelay::PeerId>(i + 1), room);
        clients[i]->FollowGameRoom(room);
        // Zero seconds still pumps the hub once, which delivers the join or leave without sending
        // voice.
        Run(0.0);
    }
    // `seconds` of voice on every client, delivered as it goes.
    void Run(double seconds) {
        hub.Pump();
        // The small margin keeps rounding in the summed steps from adding one more update:
        // Run(1.0) makes 60, not 61.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
            for (auto& c : clients) c->Update(1.0 / 60.0);
            hub.Pump();
        }
    }

    testing_support::LogCapture log;
    voice::LoopbackVoiceHub hub;
    // Declared after the hub, so the clients are destroyed before the hub that made their
    // transports.
    std::unique_ptr<VoiceClient> clients[3];
};

TEST_F(VoiceRoom, MembersHearEachOtherAtTheLevelSent) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    ASSERT_TRUE(A().InRoom());
    ASSERT_TRUE(B().InRoom());
    Run(2.0);
    for (auto [listener, talker] : {std::pair{&A(), &B()}, std::pair{&B(), &A()}}) {
        SCOPED_TRACE(listener->userId());
        auto* speaker = listener->FindSpeaker(talker->userId());
        ASSERT_NE(speaker, nullptr);
        // Voice goes out in 20 ms frames, so 2 s make 100. The margin of 2 allows for frames still
        // being filled or under way at the edges.
        EXPECT_NEAR(static_cast<double>(speaker->framesReceived()), 100.0, 2.0);
        EXPECT_EQ(speaker->framesRejected(), 0u);
        EXPECT_NEAR(speaker->receivedLevelDb(), talker->sentLevelDb(), 3.0);
    }
}

// Knowing the room's name is not enough. The refusal has to work both ways: C gets no speakers,
// and A never gets one for C.
TEST_F(VoiceRoom, OneWhoKnowsTheRoomNameButIsNotInItHearsNothing) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    C().ConnectAndJoinRoom("Room 5");  // straight to the voice room, past the game room
    Run(1.0);
    EXPECT_FALSE(C().InRoom());
    EXPECT_TRUE(C().speakers().empty());
    EXPECT_EQ(A().FindSpeaker("C"), nullptr);
    EXPECT_TRUE(log.Contains("Voice room refused: not a member of that game room"));
}

TEST_F(VoiceRoom, LeavingTheGameRoomLeavesItsVoiceRoomAndSilencesTheLeaver) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    Run(1.0);
    auto before = B().framesSent();
    Game(1, std::nullopt);
    Run(1.0);
    // Leaving the room keeps the connection to the service, so the client can join another room
    // without connecting again.
    EXPECT_EQ(B().state(), VoiceClientState::ConnectedToMaster);
    EXPECT_EQ(B().framesSent(), before) << "nothing goes out after leaving";
    EXPECT_EQ(A().FindSpeaker("B"), nullptr) << "A's speaker for B is gone";
    EXPECT_TRUE(B().speakers().empty());
}

// Only the hub is told, as peer 2 is B, while B's client keeps updating.
TEST_F(VoiceRoom, TheServiceTakesAPlayerOutOfVoiceWhenItsGameRoomChanges) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    Run(0.5);
    hub.SetGameRoom(2, std::nullopt);  // the game client left without the voice client being told
    Run(0.5);
    // The count is taken after half a second in which the removal can settle. A speaker that is
    // already gone counts as 0 in both readings, so the comparison holds whether A drops the
    // speaker or keeps it silent.
    std::uint64_t heard = A().FindSpeaker("B") ? A().FindSpeaker("B")->framesReceived() : 0;
    Run(1.0);
    EXPECT_EQ(A().FindSpeaker("B") ? A().FindSpeaker("B")->framesReceived() : 0, heard);
    EXPECT_FALSE(B().InRoom());
}

TEST_F(VoiceRoom, MutedMicrophoneSendsNothing) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    A().SetTransmitEnabled(false);
    Run(1.0);
    EXPECT_EQ(A().framesSent(), 0u);
    // Being in the room does not create a speaker at the other side; without a frame from A, B has
    // none.
    EXPECT_EQ(B().FindSpeaker("A"), nullptr);
    A().SetTransmitEnabled(true);
    Run(1.0);
    // One second holds about 50 frames; 40 leaves room for the start.
    EXPECT_GT(A().framesSent(), 40u);
}

// Mute and volume belong to the client and not only to its present speakers, so C's speaker, made
// after the change, must start muted and at 0.25.
TEST_F(VoiceRoom, SpeakersKeepTheMuteAndVolumeTheyWereSetToIncludingNewOnes) {
    Game(0, "Room 5");
    Game(1, "Room 5");
    Run(0.5);
    A().SetSpeakersEnabled(false);
    A().SetSpeakersVolume(0.25f);
    ASSERT_NE(A().FindSpeaker("B"), nullptr);
    EXPECT_FALSE(A().FindSpeaker("B")->enabled());
    Game(2, "Room 5");  // C joins later
    Run(0.5);
    auto* c = A().FindSpeaker("C");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->enabled());
    EXPECT_FLOAT_EQ(c->volume(), 0.25f);
    EXPECT_EQ(c->playedLevelDb(), voice::LevelMeter::kSilenceDb) << "a muted speaker plays nothing";
    A().SetSpeakersEnabled(true);
    // While muted nothing was played, so voice has to run again before the played and received
    // levels can be compared.
    Run(1.0);
    // A quarter of the amplitude is 12 dB down.
    EXPECT_NEAR(c->lastPlayedLevelDb(), c->lastReceivedLevelDb() - 12.04, 0.1);
}

TEST_F(VoiceRoom, VolumeOutsideZeroToOneIsClamped) {
    struct Case { float in, out; };
    // NaN needs its own case because it compares false with both limits; it must end as 0, which
    // is silence.
    for (Case c : {Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{std::nanf(""), 0.0f}, Case{0.5f, 0.5f}}) {
        A().SetSpeakersVolume(c.in);
        EXPECT_FLOAT_EQ(A().speakersVolume(), c.out);
    }
}

// The room is requested while the connection is still being made, so the client has to remember
// it. One pump carries it through both connecting and joining.
TEST_F(VoiceRoom, JoiningBeforeConnectingJoinsOnceConnected) {
    hub.SetGameRoom(1, "Room 5");
    A().ConnectAndJoinRoom("Room 5");
    EXPECT_EQ(A().state(), VoiceClientState::Connecting);
    hub.Pump();
    EXPECT_EQ(A().state(), VoiceClientState::Joined);
    EXPECT_EQ(A().room(), "Room 5");
    A().ConnectAndJoinRoom("Room 5");  // again: nothing new
    hub.Pump();
    EXPECT_EQ(A().state(), VoiceClientState::Joined);
    A().Disconnect();
    EXPECT_EQ(A().state(), VoiceClientState::Disconnected);
}

TEST_F(VoiceRoom, AFrameThatDoesNotDecodeIsDroppedWithAWarning) {
    Game(0, "Room 5");
    const std::uint8_t junk[] = {0x10, 1, 2, 3};
    // Handed straight to the client, past the hub, so the bytes arrive exactly as written. Both
    // frames count as rejected but only one warning is logged, which keeps a bad stream from
    // flooding the log.
    A().OnVoiceFrame("B", 0, junk);
    A().OnVoiceFrame("B", 1, junk);
    ASSERT_NE(A().FindSpeaker("B"), nullptr);
    EXPECT_EQ(A().FindSpeaker("B")->framesRejected(), 2u);
    EXPECT_EQ(log.Count("a frame that does not decode"), 1);
}

} // namespace
