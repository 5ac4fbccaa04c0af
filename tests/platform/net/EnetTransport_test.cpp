/*
 * Runs a server and its clients in one thread over real UDP on loopback. Nothing moves by itself:
 * the RunUntil loops serve the server and then each client in turn until a condition holds or time
 * runs out. One fixture drives complete ServiceClients through joining and leaving a room. The
 * other uses players that write and read the messages directly, to check how states are relayed
 * within a long tick. The last test has a client call a port where nobody answers.
 */
#include "RoomServiceFixture.h"

#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace net {
namespace {

// Seconds since the first call. The steady clock never jumps back, so the deadlines hold even if
// the system time is changed. Server and clients are given this same function as their clock.
double WallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class EnetTransportTest : public ::testing::Test {
protected:
    // Declared before the server, whose callback writes to it: members are destroyed in reverse
    // order, so the log outlives the server.
    std::vector<std::string> log;
    // Port 0 lets the system pick a free one; clients must ask server.port() for the real number.
    EnetServer server{EnetServer::Options{"127.0.0.1", 0, 64}, WallSeconds,
                      [this](const std::string& line) { log.push_back(line); }};
    std::vector<std::unique_ptr<ServiceClient>> clients;
    std::vector<std::unique_ptr<testing::Recorder>> recorders;

    // Clients and recorders grow together, so recorders[0] hears what the first client added
    // hears. The returned reference stays good when the vector grows, because the vector holds
    // pointers and the client itself does not move.
    ServiceClient& AddClient(const std::string& nick) {
        auto client = std::make_unique<ServiceClient>(std::make_unique<EnetClientTransport>(), WallSeconds);
        client->Settings().port = server.port();
        client->SetNickName(nick);
        recorders.push_back(std::make_unique<testing::Recorder>());
        client->AddCallbackTarget(*recorders.back());
        clients.push_back(std::move(client));
        return *clients.back();
    }
    // Real time passes: UDP on loopback.
    template <class Done>
    bool RunUntil(Done done, double seconds = 5) {
        // The condition is tested after each round of service, so a wait that succeeds ends early
        // and only a failing one takes the full time.
        const double until = WallSeconds() + seconds;
        while (WallSeconds() < until) {
            server.Service(1);
            for (auto& c : clients) c->Service();
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(EnetTransportTest, TwoClientsMeetInARoomAndTheRoundTripIsThePing) {
    ASSERT_TRUE(server.ok()) << server.error();
    ServiceClient& a = AddClient("Ann");
    ServiceClient& b = AddClient("Ben");
    ASSERT_TRUE(a.Connect());
    ASSERT_TRUE(b.Connect());
    ASSERT_TRUE(RunUntil([&] { return a.IsConnectedAndReady() && b.IsConnectedAndReady(); }));
    RoomOptions options;
    options.maxPlayers = 7;
    options.customProperties = {{"gametype", std::string("FreeRide")}};
    options.lobbyListedProperties = {"gametype"};
    ASSERT_TRUE(a.JoinRandomOrCreateRoom(options.customProperties, "Room_1234", options));
    ASSERT_TRUE(RunUntil([&] { return a.InRoom(); }));
    // Ben asks for the same properties, so he is matched to Ann's room and his own name,
    // Room_9999, goes unused. Ann has to be in her room first, or there would be nothing to match.
    ASSERT_TRUE(b.JoinRandomOrCreateRoom(options.customProperties, "Room_9999", options));
    // Both sides are waited for: Ben may know he is in before Ann has been told of a second
    // player.
    ASSERT_TRUE(RunUntil([&] { return b.InRoom() && a.CurrentRoom()->playerCount == 2; }));
    EXPECT_EQ(b.CurrentRoom()->name, "Room_1234");
    EXPECT_TRUE(a.IsMasterClient());
    EXPECT_GT(a.PingMilliseconds(), 0);
    EXPECT_LT(a.PingMilliseconds(), 1000);
    a.Disconnect();
    // With Ann gone, Ben is the only one left to become master. Her recorder must show that she
    // asked to leave, not that the connection was lost.
    ASSERT_TRUE(RunUntil([&] { return b.IsMasterClient(); }));
    EXPECT_EQ(recorders[0]->cause, DisconnectCause::ClientRequested);
    EXPECT_TRUE(recorders[1]->Saw("master:Ben"));
}

// A player speaking the wire itself, to stream states without a scene.
struct WirePlayer {
    EnetClientTransport transport;
    bool connected = false;
    // Stays 0 until the room is joined; MeetInARoom waits for it to change.
    int actor = 0;
    std::vector<std::pair<int, int>> states; // sender, sequence number carried in the state
    // Takes in all that has arrived. Messages other than relayed states and the joining reply are
    // parsed and dropped. A message that cannot be parsed fails the test and ends this call, as
    // ASSERT returns from the function.
    void Pump() {
        for (auto& e : transport.Poll()) {
            if (e.kind == ClientTransport::Event::Kind::Connected) connected = true;
            if (e.kind != ClientTransport::Event::Kind::Received) continue;
            auto in = WireReader::Parse(e.bytes);
            ASSERT_TRUE(in) << in.error();
            if (in->op() == Op::StateIn) {
                // Fields are read by position: the sender, the view, then the number from
                // SendState. The check for the end makes sure that nothing follows them.
                const int sender = in.value().Int();
                (void)in.value().Int(); // the view
                states.emplace_back(sender, in.value().Int());
                EXPECT_TRUE(in->ok() && in->AtEnd());
            } else if (in->op() == Op::RoomJoined) {
                (void)in.value().Name(); (void)in.value().Int(); (void)in.value().Bool(); (void)in.value().Bool();
                (void)in.value().Int();
                // The values before it are read and thrown away only to get to the actor number,
                // because the reader cannot skip ahead.
                actor = in.value().Int();
            }
        }
    }
};

// Players who speak the wire to a service with long ticks, so that what they send meets in one tick.
class EnetServerTest : public ::testing::Test {
protected:
    static constexpr int kTickMilliseconds = 200;
    EnetServer server{EnetServer::Options{"127.0.0.1", 0, 8, kTickMilliseconds}, WallSeconds, {}};
    std::vector<std::unique_ptr<WirePlayer>> players;

    template <class Done>
    bool RunUntil(Done done) {
        // Here the condition is tested before any service, so one that already holds costs no
        // round, and it is asked once more after the deadline.
        const double until = WallSeconds() + 5;
        while (!done() && WallSeconds() < until) {
            server.Service(1);
            for (auto& p : players) p->Pump();
        }
        return done();
    }
    // `count` players in room "Alpha", the first its master.
    void MeetInARoom(int count) {
        // Goes in stages, each awaited: all connect, all say hello, the first creates the room,
        // the rest join. The waits matter because every player has a connection of its own, and
        // nothing orders messages across connections. Without them a join could arrive before the
        // room exists.
        ASSERT_TRUE(server.ok()) << server.error();
        for (int i = 0; i < count; ++i) {
            players.push_back(std::make_unique<WirePlayer>());
            ASSERT_TRUE(players.back()->transport.Connect("127.0.0.1", server.port()));
        }
        ASSERT_TRUE(RunUntil([&] { return std::ranges::all_of(players, [](auto& p) { return p->connected; }); }));
        for (auto& p : players)
            p->transport.Send(Channel::Reliable, WireWriter(Op::Hello).Add(std::string("v")).Add(std::string("P")).Bytes());
        players[0]->transport.Send(Channel::Reliable, WireWriter(Op::CreateRoom).Add(std::string("Alpha")).Add(std::uint8_t{7})
                                                          .Add(true).Add(true).AddProperties({}).AddStrings({}).Add(true).Bytes());
        ASSERT_TRUE(RunUntil([&] { return players[0]->actor != 0; }));
        for (int i = 1; i < count; ++i)
            players[i]->transport.Send(Channel::Reliable,
                                       WireWriter(Op::JoinRoom).Add(std::string("Alpha")).Add(std::string()).Bytes());
        ASSERT_TRUE(RunUntil([&] { return std::ranges::all_of(players, [](auto& p) { return p->actor != 0; }); }));
    }
    void SendState(WirePlayer& p, int n) {
        // The view id falls in the sender's own range: actor 2 uses 2 * kViewIdsPerActor + 1. The
        // Pump that follows gives the transport a turn at once instead of at the next RunUntil.
        p.transport.Send(Channel::Unreliable, WireWriter(Op::State).AddInt(p.actor * RoomService::kViewIdsPerActor + 1).AddInt(n).Bytes());
        p.Pump();
    }
};

TEST_F(EnetServerTest, TheStatesOfATickReachEveryOtherPlayerInOrderStampedWithTheirSender) {
    MeetInARoom(3);
    constexpr int kStates = 12;
    // Twelve rounds of at least 5 ms make about 60 ms, well under the tick of 200 ms, so many
    // states from both senders gather in the same tick.
    for (int n = 1; n <= kStates; ++n) {
        for (int i : {0, 1}) SendState(*players[i], n);
        const double until = WallSeconds() + 0.005;
        while (WallSeconds() < until) server.Service(1);
    }
    ASSERT_TRUE(RunUntil([&] {
        // Player 2 sends nothing and gets all 24 states; the two senders get only the 12 of the
        // other.
        return players[2]->states.size() == 2 * kStates && players[0]->states.size() == kStates &&
               players[1]->states.size() == kStates;
    }));
    for (std::size_t receiver = 0; receiver < players.size(); ++receiver) {
        SCOPED_TRACE(receiver);
        std::map<int, int> last; // by sender
        for (auto [sender, n] : players[receiver]->states) {
            EXPECT_NE(sender, players[receiver]->actor);
            // A sender not seen yet starts at 0 in the map, so its first state must be 1 and each
            // later one exactly one higher. A lost, doubled or swapped state breaks this. The
            // order between different senders is left open.
            EXPECT_EQ(n, last[sender] + 1) << "from " << sender;
            last[sender] = n;
        }
    }
    // Counts a state once however many receive it: 24 here, although 48 copies were delivered.
    EXPECT_EQ(server.service().stats().statesRelayed, 2 * kStates);
}

TEST_F(EnetServerTest, WhatIsOnItsWayToAPlayerWhoLeftInTheSameTickGoesNowhere) {
    MeetInARoom(3);
    // Right after a tick: what follows arrives well before the next one.
    server.Service(2 * kTickMilliseconds);
    SendState(*players[1], 1); // relayed to players 0 and 2 in the coming tick...
    players[0]->transport.Disconnect(); // ...but player 0's goodbye is in the same tick
    // A quarter of a tick, 50 ms, in which the server is not served. State and goodbye both reach
    // its socket meanwhile and are then taken in together.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMilliseconds / 4));
    ASSERT_TRUE(RunUntil([&] { return server.service().PeerCount() == 2 && !players[2]->states.empty(); }));
    // The whole list is compared, so a second copy or a state from anyone else would fail too.
    EXPECT_EQ(players[2]->states, (std::vector<std::pair<int, int>>{{players[1]->actor, 1}}));
    EXPECT_EQ(server.service().FindRoom("Alpha")->players.size(), 2u);
    // The room goes on for those who stayed.
    SendState(*players[2], 1);
    ASSERT_TRUE(RunUntil([&] { return !players[1]->states.empty(); }));
    EXPECT_EQ(players[1]->states.front(), std::make_pair(players[2]->actor, 1));
}

TEST(EnetClientTransportTest, NoServiceIsReportedAsUnreachable) {
    // A port nothing listens on: bind one and let it go.
    int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the system picks a free one and getsockname reads it
    // back, in network byte order.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t len = sizeof at;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(sock);
    ServiceClient client(std::make_unique<EnetClientTransport>(), WallSeconds);
    testing::Recorder recorder;
    client.AddCallbackTarget(recorder);
    client.Settings().port = ntohs(at.sin_port);
    // Succeeds although nobody is there: it only starts the attempt, and the failure comes later
    // through Service.
    ASSERT_TRUE(client.Connect());
    // Twice the 5 seconds allowed elsewhere, since here the client itself has to give up waiting
    // first.
    const double until = WallSeconds() + 10;
    while (WallSeconds() < until && client.State() != ClientState::Disconnected) {
        client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recorder.cause, DisconnectCause::ServerUnreachable);
}

} // namespace
} // namespace net
