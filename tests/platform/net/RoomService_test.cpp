/*
 * Exercises the room service through real ServiceClients: matching, passwords, lobby lists, master
 * changes, kicks, properties, levels and lost connections. Tests follow one pattern: make a
 * request, call Settle, then read the client, its Recorder or the service. A request's bool says
 * only that the client took it on; the service's verdict comes later as a callback, so a join with
 * a wrong password still returns true. Recorders are found by the order in which clients were
 * added, which makes that order matter.
 */
#include "RoomServiceFixture.h"

#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

#include <set>

namespace net {
namespace {

using testing::RoomServiceFixture;

class RoomServiceTest : public ::testing::Test, public RoomServiceFixture {
protected:
    // The master makes the quick-match room "Alpha" and the others join it.
    void MeetInAlpha(ServiceClient& master, std::initializer_list<ServiceClient*> joiners) {
        // An ASSERT in a helper returns from the helper, not from the test, so callers wrap this
        // in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(master.CreateRoom("Alpha", QuickMatchOptions()));
        Settle();
        for (ServiceClient* joiner : joiners) ASSERT_TRUE(joiner->JoinRoom("Alpha"));
        Settle();
    }
};

const Properties kFreeRide{{"gametype", std::string("FreeRide")}};

TEST_F(RoomServiceTest, QuickMatchPutsPlayersInOneRoomWithNumbersAndTheFirstAsMaster) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ServiceClient& c = Online("Cid");
    ASSERT_TRUE(a.JoinRandomOrCreateRoom(kFreeRide, "Room_1111", QuickMatchOptions()));
    // Ann's room must stand before the others ask, or they would find no match.
    Settle();
    // The name is for the room to be made if none matches; Room_1111 matches, so Room_2222 and
    // Room_3333 are not created.
    ASSERT_TRUE(b.JoinRandomOrCreateRoom(kFreeRide, "Room_2222", QuickMatchOptions()));
    ASSERT_TRUE(c.JoinRandomOrCreateRoom(kFreeRide, "Room_3333", QuickMatchOptions()));
    Settle();
    for (ServiceClient* client : {&a, &b, &c}) {
        ASSERT_TRUE(client->InRoom());
        EXPECT_EQ(client->CurrentRoom()->name, "Room_1111");
        EXPECT_EQ(client->CurrentRoom()->playerCount, 3);
    }
    EXPECT_TRUE(a.IsMasterClient());
    EXPECT_FALSE(b.IsMasterClient());
    EXPECT_EQ(a.LocalPlayer().PlayerNumber(), 0);
    EXPECT_EQ(b.LocalPlayer().PlayerNumber(), 1);
    EXPECT_EQ(c.LocalPlayer().PlayerNumber(), 2);
    EXPECT_TRUE(RecorderOf(0).Saw("created"));
    EXPECT_TRUE(RecorderOf(0).Saw("playerJoined:Ben"));
    EXPECT_EQ(network.service().RoomCount(), 1);
}

TEST_F(RoomServiceTest, PrivateRoomPasswordIsCheckedByTheServiceAndNeverListed) {
    ServiceClient& host = Online("Host");
    ServiceClient& watcher = Online("Watcher");
    ASSERT_TRUE(watcher.JoinLobby());
    Settle();
    ASSERT_TRUE(host.CreateRoom("Secret Den", PrivateOptions("abc123")));
    Settle();
    ASSERT_FALSE(RecorderOf(1).roomLists.empty());
    const auto& listed = RecorderOf(1).roomLists.back();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].listedProperties.contains("password"));
    EXPECT_EQ(*FindProperty<bool>(listed[0].listedProperties, "is_private"), true);

    struct Row {
        const char* password;
        bool admitted;
    };
    // The refused ones are near misses: empty, other case, a trailing space. The comparison must
    // be exact.
    for (const Row& row : {Row{"", false}, Row{"ABC123", false}, Row{"abc123 ", false}, Row{"abc123", true}}) {
        SCOPED_TRACE(row.password);
        ServiceClient& joiner = Online("Joiner");
        ASSERT_TRUE(joiner.JoinRoom("Secret Den", row.password));
        Settle();
        EXPECT_EQ(joiner.InRoom(), row.admitted);
        EXPECT_EQ(RecorderOf(peers.size() - 1).Saw("joinFailed:32767"), !row.admitted);
        if (!row.admitted) EXPECT_TRUE(joiner.IsConnectedAndReady());
    }
    EXPECT_EQ(network.service().FindRoom("Secret Den")->players.size(), 2u);
    // The near miss with the trailing space contains the password too, so logging a rejected
    // attempt would show up here as well.
    for (const auto& line : serviceLog) EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
}

TEST_F(RoomServiceTest, QuickMatchNeverJoinsAPrivateRoom) {
    ServiceClient& host = Online("Host");
    // This room has the wanted gametype and three free places, so being private is what keeps the
    // quick match out.
    ASSERT_TRUE(host.CreateRoom("Secret Den", PrivateOptions("abc123")));
    Settle();
    ServiceClient& quick = Online("Quick");
    ASSERT_TRUE(quick.JoinRandomOrCreateRoom(kFreeRide, "Room_5000", QuickMatchOptions()));
    Settle();
    ASSERT_TRUE(quick.InRoom());
    EXPECT_EQ(quick.CurrentRoom()->name, "Room_5000");
}

TEST_F(RoomServiceTest, RoomListDeltasFollowCountsFlagsAndClosing) {
    ServiceClient& watcher = Online("Watcher");
    ASSERT_TRUE(watcher.JoinLobby());
    Settle();
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ASSERT_NO_FATAL_FAILURE(MeetInAlpha(a, {&b}));
    // A reference, so that back() is the newest change after each Settle. Watcher was added first
    // and has index 0.
    auto& lists = RecorderOf(0).roomLists;
    ASSERT_GE(lists.size(), 3u);
    EXPECT_EQ(lists.back().at(0).playerCount, 2);
    EXPECT_EQ(lists.back().at(0).maxPlayers, 7);
    ASSERT_TRUE(a.SetRoomOpen(false));
    Settle();
    EXPECT_FALSE(lists.back().at(0).isOpen);
    // For the lobby a hidden room is a removed one, though the room and its players are still
    // there.
    ASSERT_TRUE(a.SetRoomVisible(false));
    Settle();
    EXPECT_TRUE(lists.back().at(0).removed);
    ASSERT_TRUE(a.SetRoomVisible(true));
    Settle();
    EXPECT_FALSE(lists.back().at(0).removed);
    ASSERT_TRUE(a.LeaveRoom(false));
    ASSERT_TRUE(b.LeaveRoom(false));
    Settle();
    EXPECT_TRUE(lists.back().at(0).removed);
    EXPECT_EQ(network.service().RoomCount(), 0);
    // A fresh lobby join gets the whole list, so nothing stale survives.
    ServiceClient& late = Online("Late");
    ASSERT_TRUE(late.JoinLobby());
    Settle();
    // The callback comes even with no rooms to tell of: there is a list, and it is empty.
    ASSERT_FALSE(RecorderOf(3).roomLists.empty());
    EXPECT_TRUE(RecorderOf(3).roomLists.back().empty());
}

TEST_F(RoomServiceTest, ALobbyJoinerGetsEveryRoomOfAListTooLongForOneMessage) {
    // Twelve rooms listing eight long properties each come to about 25 KB.
    RoomOptions wide = QuickMatchOptions();
    // Takes gametype off the list, so that a room lists exactly the eight keys added below.
    wide.lobbyListedProperties.clear();
    for (int key = 0; key < 8; ++key) {
        const std::string name = "k" + std::to_string(key);
        wide.customProperties.insert_or_assign(name, std::string(WireLimits::kMaxPropertyStringBytes, 'v'));
        wide.lobbyListedProperties.push_back(name);
    }
    constexpr int kRooms = 12;
    for (int i = 0; i < kRooms; ++i) {
        // Hosts take indices 0 to 11, so the late joiner's recorder is at kRooms, 12.
        ServiceClient& host = Online("Host" + std::to_string(i));
        ASSERT_TRUE(host.CreateRoom("Room " + std::to_string(i), wide));
        Settle();
    }
    ServiceClient& late = Online("Late");
    ASSERT_TRUE(late.JoinLobby());
    Settle();
    std::set<std::string> seen;
    for (const auto& list : RecorderOf(kRooms).roomLists)
        for (const RoomInfo& info : list) {
            EXPECT_EQ(info.listedProperties.size(), 8u) << info.name;
            seen.insert(info.name);
        }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRooms));
    // Shows that the list really was split, without which the test would prove nothing about long
    // lists.
    EXPECT_GT(RecorderOf(kRooms).roomLists.size(), 1u);
}

TEST_F(RoomServiceTest, JoinFailuresNameTheirCause) {
    ServiceClient& a = Online("Ann");
    RoomOptions two = QuickMatchOptions();
    // Ann alone fills the room, so the next to come finds it full.
    two.maxPlayers = 1;
    ASSERT_TRUE(a.CreateRoom("Tiny", two));
    Settle();
    struct Row {
        std::string room;
        std::string expected;
    };
    // The code tells the causes apart: 32758 for a room that does not exist, 32765 for a full one.
    // Below, 32766 is a name already in use and -6 a name of 40 characters.
    for (const Row& row : {Row{"Nowhere", "joinFailed:32758"}, Row{"Tiny", "joinFailed:32765"}}) {
        SCOPED_TRACE(row.room);
        ServiceClient& b = Online("Ben");
        ASSERT_TRUE(b.JoinRoom(row.room));
        Settle();
        EXPECT_TRUE(RecorderOf(peers.size() - 1).Saw(row.expected));
    }
    ServiceClient& c = Online("Cid");
    ASSERT_TRUE(c.CreateRoom("Tiny", QuickMatchOptions()));
    Settle();
    EXPECT_TRUE(RecorderOf(peers.size() - 1).Saw("createFailed:32766"));
    ASSERT_TRUE(c.CreateRoom(std::string(40, 'x'), QuickMatchOptions()));
    Settle();
    EXPECT_TRUE(RecorderOf(peers.size() - 1).Saw("createFailed:-6"));
}

TEST_F(RoomServiceTest, TheLowestActorBecomesMasterWhenTheMasterLeaves) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ServiceClient& c = Online("Cid");
    ASSERT_NO_FATAL_FAILURE(MeetInAlpha(a, {&b, &c}));
    ASSERT_TRUE(a.LeaveRoom(false));
    Settle();
    EXPECT_TRUE(b.IsMasterClient());
    EXPECT_FALSE(c.IsMasterClient());
    EXPECT_TRUE(RecorderOf(2).Saw("master:Ben"));
    EXPECT_TRUE(RecorderOf(2).Saw("playerLeft:Ann"));
    // Leaving puts the client back on the master server.
    EXPECT_EQ(RecorderOf(0).events.back(), "master");
}

TEST_F(RoomServiceTest, OnlyTheMasterKicksAndTheKickedPlayerIsOutOfTheRoom) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ServiceClient& c = Online("Cid");
    ASSERT_NO_FATAL_FAILURE(MeetInAlpha(a, {&b, &c}));
    // Read before the kick, while Cid is still in the room and has this number.
    const int cActor = c.LocalPlayer().actorNumber;
    EXPECT_FALSE(b.KickPlayer(cActor)); // refused by the client
    // The client sends this one, hence true; it is the service that does not carry it out.
    ASSERT_TRUE(a.KickPlayer(a.LocalPlayer().actorNumber)); // the master cannot kick itself
    Settle();
    EXPECT_TRUE(a.InRoom());
    ASSERT_TRUE(a.KickPlayer(cActor));
    Settle();
    EXPECT_FALSE(c.InRoom());
    // A kicked client hears of both, so code that tidies up on "left" runs here too.
    EXPECT_TRUE(RecorderOf(2).Saw("kicked"));
    EXPECT_TRUE(RecorderOf(2).Saw("left"));
    EXPECT_TRUE(RecorderOf(1).Saw("playerLeft:Cid"));
    EXPECT_EQ(network.service().FindRoom("Alpha")->players.size(), 2u);
}

TEST_F(RoomServiceTest, ReadyTravelsAsTheChangedKeyAndThePlayerNumberStaysTheServices) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ASSERT_NO_FATAL_FAILURE(MeetInAlpha(a, {&b}));
    // pNr belongs to the service: Ben asks for 0 and stays 1, for Ann and for himself, and the
    // change Ann is told of does not mention pNr.
    ASSERT_TRUE(b.SetLocalPlayerProperties({{"Ready", true}, {"pNr", std::uint8_t{0}}}));
    Settle();
    const Player* seen = a.FindPlayer(b.LocalPlayer().actorNumber);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(*FindProperty<bool>(seen->customProperties, "Ready"), true);
    EXPECT_EQ(seen->PlayerNumber(), 1);
    EXPECT_EQ(b.LocalPlayer().PlayerNumber(), 1);
    ASSERT_FALSE(RecorderOf(0).playerChanges.empty());
    EXPECT_FALSE(RecorderOf(0).playerChanges.back().second.contains("pNr"));
}

TEST_F(RoomServiceTest, LevelSyncFollowsTheMasterOnly) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ASSERT_NO_FATAL_FAILURE(MeetInAlpha(a, {&b}));
    b.LoadLevel(3); // not the master: a local load only (no engine here), the room keeps its level
    a.LoadLevel(2);
    Settle();
    EXPECT_EQ(b.RoomLevel(), 2);
    EXPECT_EQ(network.service().FindRoom("Alpha")->level, 2);
}

TEST_F(RoomServiceTest, AKilledServiceIsReportedAsATimeoutAndAnAskedDisconnectAsSuch) {
    ServiceClient& a = Online("Ann");
    ServiceClient& b = Online("Ben");
    ASSERT_TRUE(a.CreateRoom("Alpha", QuickMatchOptions()));
    Settle();
    b.Disconnect();
    Settle();
    EXPECT_EQ(RecorderOf(1).cause, DisconnectCause::ClientRequested);
    network.Stop();
    Settle();
    EXPECT_EQ(a.State(), ClientState::Disconnected);
    // Compare ServerUnreachable below: a timeout is for a connection that once stood.
    EXPECT_EQ(RecorderOf(0).cause, DisconnectCause::ServerTimeout);
    EXPECT_TRUE(RecorderOf(0).Saw("left"));
}

TEST_F(RoomServiceTest, NoServiceMeansUnreachable) {
    network.Stop();
    ServiceClient& a = AddClient("Ann");
    // True although nobody answers: Connect only starts the attempt, and the failure comes through
    // OnDisconnected.
    ASSERT_TRUE(a.Connect());
    Settle();
    EXPECT_EQ(RecorderOf(0).cause, DisconnectCause::ServerUnreachable);
    EXPECT_FALSE(a.IsConnected());
}

TEST_F(RoomServiceTest, PingIsMeasuredOverTheLink) {
    LoopbackNetwork::Conditions slow;
    // 50 ms each way makes a round trip of 100 ms. Time moves in steps of 10 ms, so the measured
    // value may be off by a step or two, which the tolerance of 20 allows.
    slow.latencySeconds = 0.05;
    network.SetConditions(slow);
    ServiceClient& a = AddClient("Ann");
    ASSERT_TRUE(a.Connect());
    Settle(40, 0.01);
    EXPECT_NEAR(a.PingMilliseconds(), 100, 20);
}

} // namespace
} // namespace net
