/*
 * Feeds unreadable or misplaced messages to both ends of the connection and checks that a bad one
 * costs its own loss and nothing more. MalformedCases lists messages for the service;
 * MalformedPacketTest injects one per test as if a player in a room had sent it, then has a second
 * player join. The last test turns this round and sends a client a row of bad service messages. In
 * both directions the malformed counter must rise by exactly one per message, which shows that the
 * message was rejected, and rejected once.
 */
#include "RoomServiceFixture.h"

#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using testing::RoomServiceFixture;

// A message written by hand: its op, then the values as a list.
std::vector<std::uint8_t> Message(Op op, const std::vector<Value>& values = {}) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(op)};
    const auto list = ValueCodec::EncodeAll(values);
    bytes.insert(bytes.end(), list.begin(), list.end());
    return bytes;
}
std::vector<std::uint8_t> Message(std::uint8_t op, const std::vector<Value>& values = {}) {
    return Message(static_cast<Op>(op), values);
}
std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, std::initializer_list<std::uint8_t> b) {
    a.insert(a.end(), b);
    return a;
}

struct Case {
    // Also becomes the test's name, so two cases must still differ once their punctuation is
    // replaced.
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Part of the case: the same bytes can be proper on one lane and malformed on the other.
    Channel channel = Channel::Reliable;
};

// Each entry must be counted exactly once, and is judged as coming from a player who has said
// hello and is master of a room.
std::vector<Case> MalformedCases() {
    const auto hello = static_cast<std::uint8_t>(Op::Hello);
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"random bytes", {0xFF, 0x13, 0x37, 0x00, 0x42}});
    cases.push_back({"an op without its value list", {static_cast<std::uint8_t>(Op::JoinLobby)}});
    cases.push_back({"a truncated string", {hello, 1, 0xF7, 0x10, 'a'}});
    cases.push_back({"a string length past the end", {hello, 1, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F}});
    cases.push_back({"unknown operation", Message(std::uint8_t{200})});
    cases.push_back({"a service message sent to the service",
                     Message(Op::RemoteCallIn, {std::int32_t{1}, std::int32_t{1}, std::string("KickPlayerRPC")})});
    cases.push_back({"create without options", Message(Op::CreateRoom, {std::string("Alpha")})});
    cases.push_back({"join with an int for the name", Message(Op::JoinRoom, {std::int32_t{7}, std::string()})});
    cases.push_back({"trailing values", Message(Op::LeaveLobby, {std::int32_t{1}})});
    cases.push_back({"trailing bytes", Cat(Message(Op::LeaveLobby), {0})});
    cases.push_back({"a negative property count", Message(Op::SetPlayerProperties, {std::int32_t{-1}})});
    cases.push_back({"a property count past the values",
                     Message(Op::SetPlayerProperties, {std::int32_t{3}, std::string("Ready"), true})});
    {
        // The count says 100 and 100 pairs follow, 201 values in all, so the list agrees with
        // itself and its size alone is the reason to refuse it.
        std::vector<Value> many{std::int32_t{100}};
        for (int i = 0; i < 100; ++i) {
            many.emplace_back("k" + std::to_string(i));
            many.emplace_back(true);
        }
        cases.push_back({"too many properties", Message(Op::SetPlayerProperties, many)});
    }
    cases.push_back({"an overlong property string",
                     Message(Op::SetPlayerProperties, {std::int32_t{1}, std::string("Ready"), std::string(1000, 'x')})});
    cases.push_back({"a message larger than the limit", Message(Op::Ping, {std::string(20000, 'x')})});
    // Nothing is wrong here but the lane: channel keeps its default, Reliable, and states belong
    // on the unreliable one. The next case is the reverse.
    cases.push_back({"a state on the reliable lane", WireWriter(Op::State).AddInt(1001).Add(1.0f).Bytes()});
    cases.push_back({"an operation on the unreliable lane", Message(Op::JoinLobby), Channel::Unreliable});
    cases.push_back({"a remote call with an unknown target",
                     Message(Op::RemoteCall, {std::int32_t{1}, std::string("X"), std::uint8_t{9}, false})});
    cases.push_back({"a level out of range", Message(Op::LoadLevel, {std::int32_t{-5}})});
    // Malformed because of what came before: Online has already made this client say hello.
    cases.push_back({"a second hello", Message(Op::Hello, {std::string("v"), std::string("Twice"), true})});
    // States take the service's short way; it reads their ids (their values are the receivers' to read).
    const auto state = static_cast<std::uint8_t>(Op::State);
    cases.push_back({"a state without its view id", {state}, Channel::Unreliable});
    cases.push_back({"a state with a padded view id", {state, 0xE9, 0x87, 0x00, 0}, Channel::Unreliable});
    cases.push_back({"a state with a view id above 32 bits", {state, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0}, Channel::Unreliable});
    return cases;
}

// GoogleTest builds a new object for each case, so no case sees the service, clock or rooms
// another left behind.
class MalformedPacketTest : public ::testing::TestWithParam<Case>, public RoomServiceFixture {};

TEST_P(MalformedPacketTest, IsDroppedAndCountedAndTheServiceGoesOn) {
    ServiceClient& a = Online("Ann");
    ASSERT_TRUE(a.CreateRoom("Alpha", QuickMatchOptions()));
    Settle();
    const long long before = network.service().stats().malformedMessages;
    // Ann was added first, so she is peer 1. The bytes go in under her name without passing
    // through her ServiceClient.
    network.Inject(LoopbackNetwork::PeerOf(1), GetParam().channel, GetParam().bytes);
    Settle();
    EXPECT_EQ(network.service().stats().malformedMessages, before + 1);
    // The sender keeps its room and others still get in.
    EXPECT_TRUE(a.InRoom());
    ServiceClient& b = Online("Ben");
    ASSERT_TRUE(b.JoinRoom("Alpha"));
    Settle();
    EXPECT_TRUE(b.InRoom());
    EXPECT_EQ(network.service().FindRoom("Alpha")->players.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedPacketTest, ::testing::ValuesIn(MalformedCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // GoogleTest takes letters, digits and underscores in a name:
                             // "trailing bytes" becomes "trailing_bytes". The cast matters because
                             // isalnum is undefined for negative char values.
                             for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MalformedFromServiceTest, AClientDropsWhatItCannotReadAndStaysConnected) {
    RoomServiceFixture f;
    ServiceClient& a = f.Online("Ann");
    // The client reads the service's messages with the same strict reader.
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"room list with a huge count", Message(Op::RoomList, {std::int32_t{1 << 30}})},
        {"room list with a control character in a name",
         Message(Op::RoomList, {std::int32_t{1}, std::string("a\nb"), std::int32_t{1}, std::int32_t{7}, true, true,
                                false, std::int32_t{0}})},
        {"unknown message", Message(std::uint8_t{250})},
        {"a list cut short", {static_cast<std::uint8_t>(Op::Stats), 1, 0xF4}},
        {"a state without its ids", {static_cast<std::uint8_t>(Op::StateIn), 0x81}},
        {"a state whose values are cut short", {static_cast<std::uint8_t>(Op::StateIn), 2, 0xE9, 0x07, 1, 0xF6, 0}},
    };
    ASSERT_TRUE(a.JoinLobby());
    f.Settle();
    // One client takes all rows in turn, so damage left by one would show in a later one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const long long before = a.MalformedMessages();
        f.network.InjectToClient(LoopbackNetwork::PeerOf(1), Channel::Reliable, row.bytes);
        f.Settle();
        EXPECT_EQ(a.MalformedMessages(), before + 1);
        EXPECT_TRUE(a.InLobby());
    }
    // Dropping messages is not enough; the client must still be able to make a request and take in
    // the answer.
    ASSERT_TRUE(a.CreateRoom("Alpha", RoomServiceFixture::QuickMatchOptions()));
    f.Settle();
    EXPECT_TRUE(a.InRoom());
}

} // namespace
} // namespace net
