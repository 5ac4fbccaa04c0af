/*
 * Pins down what game code meets at net::Network::Client() when no service is in play, and how a
 * client hands callbacks to its registered targets. The first group runs on the engine fixture
 * with the default client: requests are refused with a log entry, while scene loading and the
 * local player's own data still work. The second group raises callbacks through
 * ScriptedClient::Dispatch and reads what the Recorders wrote down. The client behind Network is
 * shared by the whole program, so tests that install one or change it end with
 * Network::Use(nullptr).
 */
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineClient.h"

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;

// Writes down every callback it gets.
struct Recorder : net::ClientCallbacks {
    std::vector<std::string> calls;
    void OnMasterReached() override { calls.push_back("master"); }
    void OnDisconnected(net::DisconnectCause cause) override {
        calls.push_back("disconnected " + std::string(net::ToString(cause)));
    }
    void OnLobbyJoined() override { calls.push_back("lobby"); }
    void OnRoomJoined() override { calls.push_back("joined"); }
    void OnRoomJoinFailed(const net::ServiceError&) override { calls.push_back("join failed"); }
    void OnRoomLeft() override { calls.push_back("left"); }
    void OnPlayerJoined(const net::Player& p) override { calls.push_back("player " + p.nickName); }
};

// An offline client whose callbacks a test can raise, to show how every client delivers them.
struct ScriptedClient : net::OfflineClient {
    using net::Client::Dispatch;
};

class OfflineClientTest : public testing_support::EngineTest {
protected:
    // Network::Client() can still be called after this. Without it, what one test sets on the
    // client could still be there in the next.
    void TearDown() override { net::Network::Use(nullptr); }
};

TEST_F(OfflineClientTest, IsTheDefaultClientAndNeverConnected) {
    net::Client& client = net::Network::Client();
    EXPECT_NE(dynamic_cast<net::OfflineClient*>(&client), nullptr);
    EXPECT_EQ(client.State(), net::ClientState::Disconnected);
    EXPECT_EQ(net::ToString(client.State()), "Disconnected");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsConnectedAndReady());
    EXPECT_FALSE(client.InLobby());
    EXPECT_FALSE(client.InRoom());
    EXPECT_FALSE(client.IsMasterClient());
    EXPECT_EQ(client.CurrentRoom(), nullptr);
    EXPECT_TRUE(client.Players().empty());
    EXPECT_EQ(client.FindPlayer(1), nullptr);
    // There is a local player even outside a room, though Players() is empty, and -1 is the actor
    // number it carries here.
    EXPECT_TRUE(client.LocalPlayer().isLocal);
    EXPECT_EQ(client.LocalPlayer().actorNumber, -1);
    EXPECT_EQ(client.PingMilliseconds(), 0);
    EXPECT_EQ(client.sendRate(), 50);
    EXPECT_EQ(client.serializationRate(), 50);
    EXPECT_FALSE(client.automaticallySyncScene());
}

TEST_F(OfflineClientTest, RefusesWhatNeedsTheServiceAndRaisesNoCallback) {
    net::Client& client = net::Network::Client();
    Recorder recorder;
    client.AddCallbackTarget(recorder);
    auto& holder = engine->CreateObject("Manager");
    auto& view = holder.AddComponent<net::NetworkView>();

    struct Case {
        const char* request;
        bool result;
    };
    // The requests run here, in the order written, while the array is filled. The loop below sends
    // nothing; it checks the stored results and searches the log.
    const Case cases[] = {
        {"Connect", client.Connect()},
        {"JoinLobby", client.JoinLobby()},
        {"LeaveLobby", client.LeaveLobby()},
        {"CreateRoom", client.CreateRoom("Room_1234", {})},
        {"JoinRoom", client.JoinRoom("Room_1234")},
        {"JoinRandomOrCreateRoom", client.JoinRandomOrCreateRoom({{"gametype", std::string("FreeRide")}}, "Room_1", {})},
        {"LeaveRoom", client.LeaveRoom(true)},
        {"SetRoomProperties", client.SetRoomProperties({{"scene", std::string("Desert")}})},
        {"SetRoomOpen", client.SetRoomOpen(false)},
        {"Remote call \"NetworkPlayerSpawned\"", client.SendRemoteCall(view, "NetworkPlayerSpawned",
                                                                        net::RemoteCallTarget::All, true, {1001})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_FALSE(c.result);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.request)) << log.Dump();
    }
    // Instantiate has no bool to return: it answers with null and logs an error, not a warning.
    EXPECT_EQ(client.Instantiate("Player Cars/Sandviper", {}, {}), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Player Cars/Sandviper\" not created")) << log.Dump();
    // Disconnecting a client that was not connected must not raise OnDisconnected, so this comes
    // before the check that the recorder is empty.
    client.Disconnect();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(client.IsConnected());
    client.RemoveCallbackTarget(recorder);
}

TEST_F(OfflineClientTest, LoadLevelLoadsTheSceneHere) {
    // The indices leave a gap, so a level is found by its build index and not by its position: 2
    // is the second scene registered.
    engine->RegisterScene(0, "First", [](engine::Scene&) {});
    engine->RegisterScene(2, "Desert", [](engine::Scene&) {});
    Frames(1);
    net::Network::Client().LoadLevel(2);
    Frames(1);
    EXPECT_EQ(engine->GetActiveScene().name(), "Desert");
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), 2);

    // No scene has index 9: the error names it and the active scene stays as it was.
    net::Network::Client().LoadLevel(9);
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 9")) << log.Dump();
    EXPECT_EQ(engine->GetActiveScene().name(), "Desert");
}

TEST_F(OfflineClientTest, KeepsTheLocalPlayersNicknameAndProperties) {
    net::Client& client = net::Network::Client();
    client.SetNickName("Layla");
    // Each call merges into what is there. After the first the player holds Ready and pNr; the
    // second names Ready alone, so pNr keeps its 2.
    EXPECT_TRUE(client.SetLocalPlayerProperties({{"Ready", false}, {"pNr", std::uint8_t{2}}}));
    EXPECT_TRUE(client.SetLocalPlayerProperties({{"Ready", nullptr}})); // null removes

    const net::Player& me = client.LocalPlayer();
    EXPECT_EQ(me.nickName, "Layla");
    EXPECT_EQ(me.customProperties.count("Ready"), 0u);
    EXPECT_EQ(me.PlayerNumber(), 2);
}

TEST_F(OfflineClientTest, PlayerNumberIsOnlyAByteUnderpNr) {
    net::Player p;
    EXPECT_EQ(p.PlayerNumber(), std::nullopt);
    p.customProperties["pNr"] = std::int32_t{3}; // not the service's byte
    EXPECT_EQ(p.PlayerNumber(), std::nullopt);
    // Zero is a real player number, which is why the absent case is nullopt and not 0.
    p.customProperties["pNr"] = std::uint8_t{0};
    EXPECT_EQ(p.PlayerNumber(), 0);
}

TEST(ClientCallbackTargetsTest, DispatchReachesTheTargetsRegisteredWhenItStarted) {
    ScriptedClient client;
    Recorder first, second, late;
    client.AddCallbackTarget(first);
    client.AddCallbackTarget(first); // twice is once
    client.AddCallbackTarget(second);
    EXPECT_EQ(client.CallbackTargetCount(), 2u);

    // The first target removes the second and adds a third while the callback runs.
    client.Dispatch([&](net::ClientCallbacks& target) {
        // Runs for first alone: second is gone before its turn, and late came after the dispatch
        // had begun.
        target.OnRoomJoined();
        if (&target == &first) {
            client.RemoveCallbackTarget(second);
            client.AddCallbackTarget(late);
        }
    });
    EXPECT_EQ(first.calls, std::vector<std::string>{"joined"});
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(late.calls.empty());

    // A new dispatch starts from the list as it is now, first and late, so late hears this one.
    client.Dispatch([](net::ClientCallbacks& target) { target.OnRoomLeft(); });
    EXPECT_EQ(late.calls, std::vector<std::string>{"left"});
    client.RemoveCallbackTarget(second); // not registered: nothing happens
    client.RemoveCallbackTarget(first);
    client.RemoveCallbackTarget(late);
    EXPECT_EQ(client.CallbackTargetCount(), 0u);
}

TEST(ClientCallbackTargetsTest, ADestroyedTargetLeavesTheClient) {
    // Network takes ownership of the client; the cast on the next line holds because this type was
    // just installed.
    net::Network::Use(std::make_unique<ScriptedClient>());
    auto& client = static_cast<ScriptedClient&>(net::Network::Client());
    Recorder kept;
    client.AddCallbackTarget(kept);
    {
        // Destroyed at the closing brace without a call to RemoveCallbackTarget, yet the count
        // must fall from 2 to 1.
        auto gone = std::make_unique<Recorder>();
        client.AddCallbackTarget(*gone);
        EXPECT_EQ(client.CallbackTargetCount(), 2u);
    }
    EXPECT_EQ(client.CallbackTargetCount(), 1u);
    // Were the destroyed recorder still listed, this would call into freed memory.
    client.Dispatch([](net::ClientCallbacks& target) { target.OnDisconnected(net::DisconnectCause::ServerTimeout); });
    EXPECT_EQ(kept.calls, std::vector<std::string>{"disconnected ServerTimeout"});
    client.RemoveCallbackTarget(kept);
    net::Network::Use(nullptr);
}

TEST(ClientCallbackTargetsTest, ReplacingTheClientKeepsTheRegisteredTargets) {
    Recorder recorder;
    net::Network::Client().AddCallbackTarget(recorder);
    net::Network::Use(std::make_unique<ScriptedClient>());
    // Fetched again, because the client that took the registration has been replaced.
    auto& client = static_cast<ScriptedClient&>(net::Network::Client());
    EXPECT_TRUE(client.HasCallbackTarget(recorder));
    net::Player newcomer;
    newcomer.nickName = "Omar";
    client.Dispatch([&](net::ClientCallbacks& target) { target.OnPlayerJoined(newcomer); });
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"player Omar"});
    client.RemoveCallbackTarget(recorder);
    net::Network::Use(nullptr);
}

} // namespace
