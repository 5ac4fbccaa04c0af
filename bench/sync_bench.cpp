// A player car's state message on the wire against the raw size of its values, and the bytes a player
// sends a second at 50 ticks (goal: under 1.2 times the raw values); and one frame of the gameplay
// scene on a client in a room over the loopback transport whose six other players' cars arrive as
// states through the room service (goal: under the gameplay frame goal of 0.5 ms).
#include "core/SK_GameplayManager.h"
#include "game/GameScenes.h"
#include "online/VHX_PhotonSync.h"
#include "platform/engine/Engine.h"
#include "vehicle/VHX_GroundMaterials.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/json/SettingsAssets.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ServiceClient.h"
#include "platform/net/Wire.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kRemoteCars = 6;

// Payload bytes of the values alone, with no type tags or framing.
std::size_t RawBytes(const std::vector<net::Value>& values) {
    std::size_t bytes = 0;
    for (const auto& v : values) {
        switch (net::TypeOf(v)) {
        case net::ValueType::Null: break;
        case net::ValueType::Bool:
        case net::ValueType::Byte: bytes += 1; break;
        case net::ValueType::Int:
        case net::ValueType::Float: bytes += 4; break;
        case net::ValueType::String: bytes += std::get<std::string>(v).size(); break;
        case net::ValueType::Vector2: bytes += 8; break;
        case net::ValueType::Vector3: bytes += 12; break;
        case net::ValueType::Quaternion:
        case net::ValueType::Color: bytes += 16; break;
        }
    }
    return bytes;
}

// The game's content on a fresh engine, a loopback room service, and this client in a room.
struct Room {
    double now = 0;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<physics::PhysicsWorld> world;
    std::unique_ptr<net::LoopbackNetwork> network;
    net::ServiceClient* client = nullptr;
    std::vector<std::unique_ptr<net::ServiceClient>> peers;

    Room() {
        engine::Log::SetConsoleEnabled(false);
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        json::SettingsAssets::SetDirectory(std::filesystem::path(DS_GAME_ASSETS));
        engine = std::make_unique<engine::Engine>();
        world = std::make_unique<physics::PhysicsWorld>();
        network = std::make_unique<net::LoopbackNetwork>([this] { return now; });
        game::RegisterGameContent();
        // The plaza to drive on (its start spawns an offline car, which stays out of the room).
        engine->LoadScene(game::GameplaySceneIndex);
        for (int i = 0; i < 3; ++i) engine->RunFrame(kFrameSeconds);
        auto owned = std::make_unique<net::ServiceClient>(network->NewTransport(), [this] { return now; });
        client = owned.get();
        net::Network::Use(std::move(owned));
        (void)client->Connect();
        Settle();
        net::RoomOptions options;
        options.maxPlayers = 7;
        (void)client->CreateRoom("Bench", options);
        Settle();
        for (int i = 0; i < kRemoteCars; ++i) {
            peers.push_back(std::make_unique<net::ServiceClient>(network->NewTransport(), [this] { return now; }));
            (void)peers.back()->Connect();
            Settle();
            (void)peers.back()->JoinRoom("Bench");
            Settle();
        }
    }
    ~Room() {
        engine.reset();
        world.reset();
        net::Network::Use(nullptr);
        peers.clear();
        network.reset();
        json::SettingsAssets::Clear();
        VHX_GroundMaterials::SetInstance(nullptr);  // it points into the assets just cleared
        prefs::Prefs::Use(nullptr);
    }
    void Settle(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            now += 0.02;
            network->Deliver();
            client->Service();
            for (auto& p : peers) p->Service();
            engine->RunFrame(kFrameSeconds);
        }
    }
    // The owner's state message of a car, as its client sends it.
    static std::vector<std::uint8_t> StateMessage(int viewId, const std::vector<net::Value>& values) {
        net::WireWriter out(net::Op::State);
        out.AddInt(viewId);
        for (const auto& v : values) out.Add(v);
        return out.Bytes();
    }
};

void BM_CarStateMessage(benchmark::State& state) {
    Room room;
    engine::GameObject* car =
        room.client->Instantiate("Player Cars/Sandviper", {0, 0.5f, 0}, engine::Quaternion::identity());
    if (!car) {
        state.SkipWithError("no car");
        return;
    }
    room.Settle();
    auto* view = car->GetComponent<net::NetworkView>();
    std::size_t wire = 0, raw = 0, syncWire = 0, syncRaw = 0;
    for (auto _ : state) {
        net::StateStream stream = net::StateStream::ForWriting();
        view->SerializeState(stream, {});
        const auto message = Room::StateMessage(view->viewId(), stream.Values());
        benchmark::DoNotOptimize(message.data());
        wire = message.size();
        raw = RawBytes(stream.Values());
        const std::vector<net::Value> sync(stream.Values().begin(),
                                           stream.Values().begin() + VHX_PhotonSync::kSegmentValues);
        syncWire = Room::StateMessage(view->viewId(), sync).size();
        syncRaw = RawBytes(sync);
    }
    state.counters["wireBytes"] = static_cast<double>(wire);
    state.counters["rawBytes"] = static_cast<double>(raw);
    state.counters["wireOverRaw"] = static_cast<double>(wire) / static_cast<double>(raw);
    state.counters["syncWireOverRaw"] = static_cast<double>(syncWire) / static_cast<double>(syncRaw);
    state.counters["bytesPerSecondAt50Hz"] = static_cast<double>(wire) * 50.0;
}
BENCHMARK(BM_CarStateMessage)->Unit(benchmark::kMicrosecond);

void BM_ClientFrameWithSixRemoteCars(benchmark::State& state) {
    Room room;
    engine::GameObject* mine =
        room.client->Instantiate("Player Cars/Sandviper", {0, 0.5f, 0}, engine::Quaternion::identity());
    if (!mine) {
        state.SkipWithError("no car");
        return;
    }
    // Each peer's car reaches this client through the service, as a later joiner would see it.
    std::vector<int> views;
    for (int i = 0; i < kRemoteCars; ++i) {
        const int actor = room.peers[static_cast<std::size_t>(i)]->LocalPlayer().actorNumber;
        const int viewId = actor * net::RoomService::kViewIdsPerActor + 1;
        net::WireWriter out(net::Op::RemoteCall);
        out.AddInt(0).Add(std::string(net::ServiceClient::kInstantiateCall)).Add(std::uint8_t{1}).Add(true);
        out.Add(net::Value{std::string("Player Cars/Sandviper")});
        out.Add(net::Value{engine::Vector3{-60.0f + 20.0f * static_cast<float>(i), 0.5f, 40.0f}});
        out.Add(net::Value{engine::Quaternion::identity()}).Add(net::Value{std::int32_t{viewId}});
        room.network->Inject(net::LoopbackNetwork::PeerOf(2 + i), net::Channel::Reliable, out.Bytes());
        views.push_back(viewId);
    }
    room.Settle(20);
    for (int id : views)
        if (!net::NetworkView::Find(id)) {
            state.SkipWithError("a remote car was not made");
            return;
        }
    net::StateStream sample = net::StateStream::ForWriting();
    mine->GetComponent<net::NetworkView>()->SerializeState(sample, {});
    std::vector<net::Value> values = sample.Values();

    float t = 0.0f;
    for (auto _ : state) {
        t += kFrameSeconds;
        for (int i = 0; i < kRemoteCars; ++i) {
            // Each owner drives along z at 10 m/s.
            values[20] = engine::Vector3{-60.0f + 20.0f * static_cast<float>(i), 0.6f, 40.0f + 10.0f * t};
            values[22] = engine::Vector3{0.0f, 0.0f, 10.0f};
            room.network->Inject(net::LoopbackNetwork::PeerOf(2 + i), net::Channel::Unreliable,
                                 Room::StateMessage(views[static_cast<std::size_t>(i)], values));
        }
        room.now += kFrameSeconds;
        room.network->Deliver();
        room.client->Service();
        room.engine->RunFrame(kFrameSeconds);
    }
    const auto* copy = net::NetworkView::Find(views[0])->GetComponent<VHX_PhotonSync>();
    if (!copy || !copy->stateReceived) state.SkipWithError("the copies took no state");
}
BENCHMARK(BM_ClientFrameWithSixRemoteCars)->Unit(benchmark::kMicrosecond);

} // namespace
