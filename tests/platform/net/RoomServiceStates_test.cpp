/*
 * Checks how the service relays view states: who may send one, who receives it and what is put in
 * front. The table test drives RoomService directly through OnReceived, with RecordingLink in
 * place of a transport, so the bytes sent can be compared exactly. The second test uses whole
 * clients on the loopback network, because the service passes values on unread and the refusal
 * then happens at each receiver. Messages are pieced together from Id, Encoded and operator+.
 */
#include "RoomServiceFixture.h"

#include "platform/net/RoomService.h"
#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encoded(std::vector<Value> values) { return ValueCodec::EncodeAll(values); }
// A message written by hand: its op, then its values.
Bytes Message(Op op, std::vector<Value> values) {
    Bytes bytes{static_cast<std::uint8_t>(op)};
    const Bytes list = Encoded(std::move(values));
    bytes.insert(bytes.end(), list.begin(), list.end());
    return bytes;
}
// A view id or a sender in front of a state's values.
Bytes Id(int id) {
    Bytes bytes;
    ValueCodec::PutVarint(static_cast<std::uint32_t>(id), bytes);
    return bytes;
}
// Lets a message read from left to right, as in state + Id(2001) + kValues. The left side is taken
// by value, so shared pieces such as state are not changed.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RecordingLink final : ServerLink {
    struct Sent {
        PeerId peer;
        Channel channel;
        Bytes bytes;
    };
    std::vector<Sent> sent;
    void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        // Copied, because the span only refers to the caller's buffer.
        sent.push_back({peer, channel, {bytes.begin(), bytes.end()}});
    }
};

// Peers 1 to 3 are players 1 to 3 of room "Alpha" (1 its master); peer 4 is on the service, in no room.
class RoomServiceStatesTest : public ::testing::Test {
protected:
    RecordingLink link;
    // Declared after link, which it is built on. The clock stands at zero, so no result here
    // depends on passing time.
    RoomService service{link, [] { return 0.0; }};

    void SetUp() override {
        for (PeerId peer = 1; peer <= 4; ++peer) {
            service.OnConnected(peer);
            service.OnReceived(peer, Channel::Reliable, Message(Op::Hello, {std::string("v"), std::string("P")}));
        }
        // Room members get their actor numbers in order of entry, so peers 1, 2 and 3 are actors
        // 1, 2 and 3 and the rows can tell whose view 2001 is.
        service.OnReceived(1, Channel::Reliable,
                           WireWriter(Op::CreateRoom).Add(std::string("Alpha")).Add(std::uint8_t{7}).Add(true).Add(true)
                               .AddProperties({}).AddStrings({}).Add(true).Bytes());
        for (PeerId peer : {2u, 3u})
            service.OnReceived(peer, Channel::Reliable, Message(Op::JoinRoom, {std::string("Alpha"), std::string()}));
        ASSERT_EQ(service.FindRoom("Alpha")->players.size(), 3u);
        link.sent.clear();
    }
};

const Bytes kValues = Encoded({0.5f, true, std::int32_t{3}, engine::Vector3{1, 2, 3}});

TEST_F(RoomServiceStatesTest, AStateGoesOnlyFromItsViewsOwnerToTheOthersStampedWithTheSender) {
    struct Row {
        const char* name;
        PeerId from;
        Bytes message;
        std::vector<PeerId> receivers; // empty: dropped
        // The actor expected in front of the relayed bytes; not looked at in rows that are
        // dropped.
        int sender = 0;
        // Separates a message that cannot be read from one that is readable but not allowed, which
        // the service counts as refused.
        bool malformed = false;
    };
    const Bytes state{static_cast<std::uint8_t>(Op::State)};
    const std::vector<Row> rows = {
        {"a player's own car", 2, state + Id(2001) + kValues, {1, 3}, 2},
        {"a scene object from the master", 1, state + Id(5) + kValues, {2, 3}, 1},
        {"a state with nothing after the view", 3, state + Id(3001), {1, 2}, 3},
        // The values are the view's business: the receivers read them, strictly.
        {"values the service does not read", 2, state + Id(2001) + Bytes{0xFF, 0x01}, {1, 3}, 2},
        {"someone else's car", 3, state + Id(2001) + kValues, {}},
        {"a scene object from another than the master", 2, state + Id(5) + kValues, {}},
        {"a view id of no one", 2, state + Id(0) + kValues, {}},
        {"a player outside a room", 4, state + Id(4001) + kValues, {}},
        {"no view id", 2, state, {}, 0, true},
        {"a padded view id", 2, state + Bytes{0xD1, 0x8F, 0x00} + kValues, {}, 0, true},
        {"a view id cut short", 2, state + Bytes{0xD1}, {}, 0, true},
        {"a state larger than the limit", 2,
         state + Id(2001) + Encoded({std::string(WireLimits::kMaxMessageBytes, 'x')}), {}, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        link.sent.clear();
        // A copy, so that it keeps the old counts while the service goes on counting.
        const auto before = service.stats();
        service.OnReceived(row.from, Channel::Unreliable, row.message);
        std::vector<PeerId> receivers;
        for (const auto& sent : link.sent) {
            receivers.push_back(sent.peer);
            EXPECT_EQ(sent.channel, Channel::Unreliable);
            // The sender's actor goes in front; the view id and the values follow byte for byte.
            const Bytes expected = Bytes{static_cast<std::uint8_t>(Op::StateIn)} + Id(row.sender) +
                                   Bytes(row.message.begin() + 1, row.message.end());
            EXPECT_EQ(sent.bytes, expected);
        }
        // Order counts too: {1, 3} means player 1 was sent to before player 3.
        EXPECT_EQ(receivers, row.receivers);
        const auto& after = service.stats();
        // Exactly one of the three counters moves per row. A relay counts once per message,
        // however many receive it: the car sent to players 1 and 3 adds 1, not 2.
        EXPECT_EQ(after.statesRelayed - before.statesRelayed, row.receivers.empty() ? 0 : 1);
        EXPECT_EQ(after.malformedMessages - before.malformedMessages, row.malformed ? 1 : 0);
        EXPECT_EQ(after.refusedRequests - before.refusedRequests, row.receivers.empty() && !row.malformed ? 1 : 0);
    }
}

TEST(RoomServiceStateReadingTest, AStateThatCannotBeReadIsDroppedAndCountedByEachReceiverWhoStaysInTheRoom) {
    testing::RoomServiceFixture f;
    ServiceClient& ann = f.Online("Ann");
    ServiceClient& ben = f.Online("Ben");
    ServiceClient& cid = f.Online("Cid");
    ASSERT_TRUE(ann.CreateRoom("Alpha", testing::RoomServiceFixture::QuickMatchOptions()));
    f.Settle();
    ASSERT_TRUE(ben.JoinRoom("Alpha"));
    ASSERT_TRUE(cid.JoinRoom("Alpha"));
    f.Settle();
    // Needed to build a view id that Ann owns; with another's the service would refuse the state
    // and no receiver would see it.
    const int actor = ann.LocalPlayer().actorNumber;
    // One string value whose length runs past the end.
    const Bytes bad = Bytes{static_cast<std::uint8_t>(Op::State)} + Id(actor * RoomService::kViewIdsPerActor + 1) +
                      Bytes{1, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F};
    const long long benBefore = ben.MalformedMessages(), cidBefore = cid.MalformedMessages();
    f.network.Inject(LoopbackNetwork::PeerOf(1), Channel::Unreliable, bad);
    f.Settle();
    EXPECT_EQ(ben.MalformedMessages(), benBefore + 1);
    EXPECT_EQ(cid.MalformedMessages(), cidBefore + 1);
    EXPECT_EQ(ann.MalformedMessages(), 0); // its own state never comes back to it
    for (ServiceClient* c : {&ann, &ben, &cid}) EXPECT_TRUE(c->InRoom());
    // A state a receiver cannot read must not cost anyone the room, as seen by the service as
    // well.
    EXPECT_EQ(f.network.service().FindRoom("Alpha")->players.size(), 3u);
}

} // namespace
} // namespace net
