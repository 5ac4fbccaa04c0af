/*
 * Runs a room service and its clients inside one process, on a loopback transport and a clock that
 * moves when Settle moves it. A test adds clients, makes a request on one, calls Settle to carry
 * the messages, then looks at the client's Recorder or at the service itself. Clients are numbered
 * from zero in the order they were added, and RecorderOf and ClientOf take that number.
 */
#pragma once
#include "platform/net/ClientCallbacks.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/ServiceClient.h"
#include "platform/net/Wire.h"

#include <memory>
#include <string>
#include <vector>

namespace net::testing {

// What a client was told, in order, as short words ("joined", "left", "failed:32767", ...).
class Recorder : public ClientCallbacks {
public:
    std::vector<std::string> events;
    std::vector<std::vector<RoomInfo>> roomLists;
    std::vector<std::pair<int, Properties>> playerChanges;
    DisconnectCause cause = DisconnectCause::None;

    void OnMasterReached() override { events.push_back("master"); }
    void OnDisconnected(DisconnectCause c) override {
        cause = c;
        events.push_back("disconnected");
    }
    void OnLobbyJoined() override { events.push_back("lobby"); }
    void OnRoomListChanged(const std::vector<RoomInfo>& rooms) override { roomLists.push_back(rooms); }
    void OnRoomCreated() override { events.push_back("created"); }
    void OnRoomCreateFailed(const ServiceError& e) override { events.push_back("createFailed:" + std::to_string(e.code)); }
    void OnRoomJoined() override { events.push_back("joined"); }
    void OnRoomJoinFailed(const ServiceError& e) override { events.push_back("joinFailed:" + std::to_string(e.code)); }
    void OnRoomLeft() override { events.push_back("left"); }
    void OnKickedFromRoom() override { events.push_back("kicked"); }
    void OnPlayerJoined(const Player& p) override { events.push_back("playerJoined:" + p.nickName); }
    void OnPlayerLeft(const Player& p) override { events.push_back("playerLeft:" + p.nickName); }
    void OnMasterChanged(const Player& p) override { events.push_back("master:" + p.nickName); }
    void OnPlayerPropertiesChanged(const Player& p, const Properties& changed) override {
        playerChanges.emplace_back(p.actorNumber, changed);
    }
    // Matches a whole entry anywhere in the history, so it shows neither order nor count; "joined"
    // does not match "joinFailed:32758".
    bool Saw(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
};

// One service on the loopback transport and clients made on demand, all on a hand-stepped clock.
class RoomServiceFixture {
public:
    double now = 0;
    std::vector<std::string> serviceLog;
    // Both lambdas hold this, so the fixture must stay at one address for as long as the network
    // lives.
    LoopbackNetwork network{[this] { return now; }, [this](const std::string& line) { serviceLog.push_back(line); }};

    struct Peer {
        // Held by pointer so that the references AddClient and RecorderOf hand out survive when
        // peers grows and moves its elements.
        std::unique_ptr<ServiceClient> client;
        std::unique_ptr<Recorder> recorder;
    };
    std::vector<Peer> peers;

    // Does not connect, which lets a test stop the network or set its conditions before calling
    // Connect.
    ServiceClient& AddClient(const std::string& nick) {
        Peer peer{std::make_unique<ServiceClient>(network.NewTransport(), [this] { return now; }),
                  std::make_unique<Recorder>()};
        peer.client->AddCallbackTarget(*peer.recorder);
        peer.client->SetNickName(nick);
        peers.push_back(std::move(peer));
        return *peers.back().client;
    }
    Recorder& RecorderOf(std::size_t i) { return *peers.at(i).recorder; }
    ServiceClient& ClientOf(std::size_t i) { return *peers.at(i).client; }

    // Runs the wire until it is quiet (a few rounds of service and clients).
    void Settle(int rounds = 6, double stepSeconds = 0.02) {
        // A fixed number of rounds, with no check that the wire is quiet. The defaults move the
        // clock 6 x 0.02 = 0.12 s; a slow link needs more, as in Settle(40, 0.01), which gives 0.4
        // s.
        for (int i = 0; i < rounds; ++i) {
            now += stepSeconds;
            // Delivery comes before Service so that clients handle in this round what has just
            // arrived.
            network.Deliver();
            for (auto& p : peers) p.client->Service();
        }
    }
    // Connected and on the master server.
    ServiceClient& Online(const std::string& nick) {
        ServiceClient& c = AddClient(nick);
        (void)c.Connect();
        Settle();
        return c;
    }

    static RoomOptions QuickMatchOptions() {
        RoomOptions o;
        o.maxPlayers = 7;
        o.customProperties = {{"gametype", std::string("FreeRide")}};
        o.lobbyListedProperties = {"gametype"};
        return o;
    }
    static RoomOptions PrivateOptions(const std::string& password) {
        RoomOptions o;
        o.maxPlayers = 4;
        o.customProperties = {{"gametype", std::string("FreeRide")}, {"is_private", true},
                              {"password", password}, {"scene", std::string("Desert Plaza")}};
        // Asks for the password to be listed, so that a test can show the service leaves it out.
        o.lobbyListedProperties = {"scene", "gametype", "is_private", "password"};
        return o;
    }
};

} // namespace net::testing
