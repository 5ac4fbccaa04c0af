/*
 * Checks which peers a voice relay forwards to, given the game room each peer is in. The fixture
 * assigns game rooms first, because admission to a voice room is decided against them; the tests
 * then join peers and read back a sender's recipients.
 */
#include "platform/net/VoiceRelay.h"

#include <gtest/gtest.h>

namespace {

using Peers = std::vector<net::VoiceRelay::PeerId>;

// Peers 1 and 2 are in game room "R", 3 in "S", 4 in none.
class VoiceRelayTest : public ::testing::Test {
protected:
    VoiceRelayTest() {
        relay.SetGameRoom(1, "R");
        relay.SetGameRoom(2, "R");
        relay.SetGameRoom(3, "S");
        relay.SetGameRoom(4, std::nullopt);
    }
    net::VoiceRelay relay;
};

TEST_F(VoiceRelayTest, OnlyMembersOfAGameRoomJoinItsVoiceRoom) {
    struct Case { net::VoiceRelay::PeerId peer; const char* room; bool admitted; };
    // Peer 99 was never given a game room, and is refused just like peer 4, whose game room is
    // explicitly none.
    for (Case c : {Case{1, "R", true}, Case{2, "R", true}, Case{3, "R", false}, Case{4, "R", false}, Case{99, "R", false},
                   Case{3, "S", true}}) {
        SCOPED_TRACE(testing::Message() << c.peer << " into " << c.room);
        EXPECT_EQ(relay.JoinVoiceRoom(c.peer, c.room, "u" + std::to_string(c.peer)).ok(), c.admitted);
    }
}

TEST_F(VoiceRelayTest, FramesGoToTheOtherMembersOfTheSendersRoomOnly) {
    ASSERT_TRUE(relay.JoinVoiceRoom(1, "R", "a"));
    ASSERT_TRUE(relay.JoinVoiceRoom(2, "R", "b"));
    ASSERT_TRUE(relay.JoinVoiceRoom(3, "S", "c"));
    EXPECT_EQ(relay.Recipients(1), (Peers{2}));
    EXPECT_EQ(relay.Recipients(2), (Peers{1}));
    EXPECT_EQ(relay.Recipients(3), (Peers{}));
    EXPECT_EQ(relay.Recipients(4), (Peers{})) << "not in a voice room: sends to no one";
    EXPECT_EQ(relay.UserIdOf(2), "b");
}

TEST_F(VoiceRelayTest, LeavingTheGameRoomLeavesItsVoiceRoom) {
    ASSERT_TRUE(relay.JoinVoiceRoom(1, "R", "a"));
    ASSERT_TRUE(relay.JoinVoiceRoom(2, "R", "b"));
    // Moving to "S" ends membership of voice room "R" but joins no other, so peer 2 drops out of
    // peer 1's recipients and has none of its own.
    relay.SetGameRoom(2, "S");
    EXPECT_FALSE(relay.InVoiceRoom(2));
    EXPECT_EQ(relay.Recipients(1), (Peers{}));
    EXPECT_EQ(relay.Recipients(2), (Peers{}));
    relay.RemovePeer(1);
    EXPECT_FALSE(relay.InVoiceRoom(1));
}

} // namespace
