#include "RoomServiceFixture.h"

#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace net {
namespace {

double WallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class EnetTransportTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    EnetServer server{EnetServer::Options{"127.0.0.1", 0, 64}, WallSeconds,
                      [this](const std::string& line) { log.push_back(line); }};
    std::vector<std::unique_ptr<ServiceClient>> clients;
    std::vector<std::unique_ptr<testing::Recorder>> recorders;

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
    ASSERT_TRUE(b.JoinRandomOrCreateRoom(options.customProperties, "Room_9999", options));
    ASSERT_TRUE(RunUntil([&] { return b.InRoom() && a.CurrentRoom()->playerCount == 2; }));
    EXPECT_EQ(b.CurrentRoom()->name, "Room_1234");
    EXPECT_TRUE(a.IsMasterClient());
    EXPECT_GT(a.PingMilliseconds(), 0);
    EXPECT_LT(a.PingMilliseconds(), 1000);
    a.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return b.IsMasterClient(); }));
    EXPECT_EQ(recorders[0]->cause, DisconnectCause::ClientRequested);
    EXPECT_TRUE(recorders[1]->Saw("master:Ben"));
}

TEST(EnetClientTransportTest, NoServiceIsReportedAsUnreachable) {
    // A port nothing listens on: bind one and let it go.
    int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t len = sizeof at;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(sock);
    ServiceClient client(std::make_unique<EnetClientTransport>(), WallSeconds);
    testing::Recorder recorder;
    client.AddCallbackTarget(recorder);
    client.Settings().port = ntohs(at.sin_port);
    ASSERT_TRUE(client.Connect());
    const double until = WallSeconds() + 10;
    while (WallSeconds() < until && client.State() != ClientState::Disconnected) {
        client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recorder.cause, DisconnectCause::ServerUnreachable);
}

} // namespace
} // namespace net
