// dunesprint-server as a process: what it logs, and that it stays up through garbage and lost clients.
#include "tests/apps/dunesprint-server/ServerProcess.h"

#include "platform/net/ClientCallbacks.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/ServiceClient.h"
#include "platform/net/Wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Seconds on a steady clock, counted from the first call, so changes of the system time do not
// move it. It serves both as the clock handed to each ServiceClient and as the deadline clock in
// Until.
double WallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<net::ServiceClient> Client(std::uint16_t port, const std::string& nick) {
    auto client = std::make_unique<net::ServiceClient>(std::make_unique<net::EnetClientTransport>(), WallSeconds);
    client->Settings().port = port;
    client->SetNickName(nick);
    return client;
}

// Calls Service in a loop, because the test has no other thread that drives the client, and checks
// the condition after each call. Gives up with false after 10 seconds, so a missing answer fails
// the test instead of hanging it.
template <class Done>
bool Until(net::ServiceClient& client, Done done) {
    const double until = WallSeconds() + 10;
    while (WallSeconds() < until) {
        client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

TEST(DunesprintServerTest, HelpNamesThePort) {
    const std::string command = std::string(DUNESPRINT_SERVER_EXE) + " --help";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    // pclose returns the wait status, which is 0 only for a normal exit with code 0.
    EXPECT_EQ(::pclose(out), 0);
    EXPECT_NE(text.find("--port"), std::string::npos);
}

TEST(DunesprintServerTest, LogsConnectionsAndRoomsAndOutlivesGarbage) {
    apptest::ServerProcess server(DUNESPRINT_SERVER_EXE);
    ASSERT_NE(server.port(), 0);

    // A datagram that is not the transport's protocol at all.
    int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char junk[] = "\xde\xad\xbe\xef not a packet";
    ASSERT_GT(::sendto(sock, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ::close(sock);

    // A client that speaks the transport but sends garbage inside it, then hangs up.
    {
        net::EnetClientTransport rogue;
        ASSERT_TRUE(rogue.Connect("127.0.0.1", server.port()));
        bool connected = false;
        // At most 500 rounds of 2 ms, so about a second for the connection to come up.
        for (int i = 0; i < 500 && !connected; ++i) {
            for (auto& e : rogue.Poll()) connected |= e.kind == net::ClientTransport::Event::Kind::Connected;
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(connected);
        const std::vector<std::uint8_t> garbage{0x05, 0xff, 0xff, 0xff, 0xff, 0x01};
        rogue.Send(net::Channel::Reliable, garbage);
        // Keeps polling for about 100 ms so that the message can go out before the end of the
        // block destroys the transport.
        for (int i = 0; i < 50; ++i) {
            (void)rogue.Poll();
            std::this_thread::sleep_for(2ms);
        }
    }
    // The closing line is awaited first because it comes last. WaitForLine searches from the first
    // line on every call, so the earlier "dropped" line is still found afterwards. The number 1
    // also shows that the stray datagram was not counted as a connection.
    ASSERT_TRUE(server.WaitForLine("connection 1 closed"));
    EXPECT_TRUE(server.WaitForLine("connection 1: dropped a malformed message"));

    auto host = Client(server.port(), "Host");
    ASSERT_TRUE(host->Connect());
    ASSERT_TRUE(Until(*host, [&] { return host->IsConnectedAndReady(); }));
    net::RoomOptions options;
    options.maxPlayers = 7;
    ASSERT_TRUE(host->CreateRoom("Alpha", options));
    ASSERT_TRUE(Until(*host, [&] { return host->InRoom(); }));
    ASSERT_TRUE(host->LeaveRoom(false));
    ASSERT_TRUE(Until(*host, [&] { return host->State() == net::ClientState::ConnectedToMaster; }));
    // Same order as above: once the room is reported closed, the lines about creating, joining and
    // leaving have been printed, and each is looked up among those already read.
    ASSERT_TRUE(server.WaitForLine("room \"Alpha\" closed"));
    EXPECT_TRUE(server.WaitForLine("room \"Alpha\" created"));
    EXPECT_TRUE(server.WaitForLine("(Host) joined room \"Alpha\""));
    EXPECT_TRUE(server.WaitForLine("(Host) left room \"Alpha\""));
    EXPECT_TRUE(server.Running());
    // StopWith returns -1 for a process that a signal killed, so 0 means that the server caught
    // SIGTERM and exited by itself.
    EXPECT_EQ(server.StopWith(SIGTERM), 0);
}

} // namespace
