#include "RoomServiceFixture.h"

#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using testing::RoomServiceFixture;

std::vector<std::uint8_t> Values(std::vector<Value> values) { return ValueCodec::EncodeAll(values); }
Value OpByte(Op op) { return static_cast<std::uint8_t>(op); }

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Channel channel = Channel::Reliable;
};

std::vector<Case> MalformedCases() {
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"random bytes", {0xFF, 0x13, 0x37, 0x00, 0x42}});
    cases.push_back({"a truncated string", {5, 0x10, 0, 0, 0, 'a'}});
    cases.push_back({"a string length past the end", {5, 0xFF, 0xFF, 0xFF, 0x7F}});
    cases.push_back({"no operation byte", Values({std::int32_t{4}})});
    cases.push_back({"unknown operation", Values({std::uint8_t{200}})});
    cases.push_back({"a service message sent to the service", Values({OpByte(Op::RemoteCallIn), std::int32_t{1},
                                                                      std::int32_t{1}, std::string("KickPlayerRPC")})});
    cases.push_back({"create without options", Values({OpByte(Op::CreateRoom), std::string("Alpha")})});
    cases.push_back({"join with an int for the name", Values({OpByte(Op::JoinRoom), std::int32_t{7}, std::string()})});
    cases.push_back({"trailing values", Values({OpByte(Op::LeaveLobby), std::int32_t{1}})});
    cases.push_back({"a negative property count",
                     Values({OpByte(Op::SetPlayerProperties), std::int32_t{-1}})});
    cases.push_back({"a property count past the values",
                     Values({OpByte(Op::SetPlayerProperties), std::int32_t{3}, std::string("Ready"), true})});
    {
        std::vector<Value> many{OpByte(Op::SetPlayerProperties), std::int32_t{100}};
        for (int i = 0; i < 100; ++i) {
            many.emplace_back("k" + std::to_string(i));
            many.emplace_back(true);
        }
        cases.push_back({"too many properties", Values(many)});
    }
    cases.push_back({"an overlong property string",
                     Values({OpByte(Op::SetPlayerProperties), std::int32_t{1}, std::string("Ready"),
                             std::string(1000, 'x')})});
    cases.push_back({"a message larger than the limit", Values({OpByte(Op::Ping), std::string(20000, 'x')})});
    cases.push_back({"a state on the reliable lane", Values({OpByte(Op::State), std::int32_t{1001}})});
    cases.push_back({"an operation on the unreliable lane", Values({OpByte(Op::JoinLobby)}), Channel::Unreliable});
    cases.push_back({"a remote call with an unknown target",
                     Values({OpByte(Op::RemoteCall), std::int32_t{1}, std::string("X"), std::uint8_t{9}, false})});
    cases.push_back({"a level out of range", Values({OpByte(Op::LoadLevel), std::int32_t{-5}})});
    cases.push_back({"a second hello", Values({OpByte(Op::Hello), std::string("v"), std::string("Twice"), true})});
    return cases;
}

class MalformedPacketTest : public ::testing::TestWithParam<Case>, public RoomServiceFixture {};

TEST_P(MalformedPacketTest, IsDroppedAndCountedAndTheServiceGoesOn) {
    ServiceClient& a = Online("Ann");
    ASSERT_TRUE(a.CreateRoom("Alpha", QuickMatchOptions()));
    Settle();
    const long long before = network.service().stats().malformedMessages;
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
                             for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MalformedFromServiceTest, AClientDropsWhatItCannotReadAndStaysConnected) {
    RoomServiceFixture f;
    ServiceClient& a = f.Online("Ann");
    // The client reads the service's messages with the same strict reader.
    struct Row {
        const char* name;
        std::vector<Value> values;
    };
    const std::vector<Row> rows = {
        {"room list with a huge count", {OpByte(Op::RoomList), std::int32_t{1 << 30}}},
        {"room list with a control character in a name",
         {OpByte(Op::RoomList), std::int32_t{1}, std::string("a\nb"), std::int32_t{1}, std::int32_t{7}, true, true,
          false, std::int32_t{0}}},
        {"unknown message", {std::uint8_t{250}}},
    };
    ASSERT_TRUE(a.JoinLobby());
    f.Settle();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const long long before = a.MalformedMessages();
        f.network.InjectToClient(LoopbackNetwork::PeerOf(1), Channel::Reliable, Values(row.values));
        f.Settle();
        EXPECT_EQ(a.MalformedMessages(), before + 1);
        EXPECT_TRUE(a.InLobby());
    }
    ASSERT_TRUE(a.CreateRoom("Alpha", RoomServiceFixture::QuickMatchOptions()));
    f.Settle();
    EXPECT_TRUE(a.InRoom());
}

} // namespace
} // namespace net
