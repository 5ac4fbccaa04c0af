// A player car's state message on the wire against the raw size of its values, and the bytes a player
// sends and receives a second at 50 ticks (goal: under 1.2 times the raw values); what writing, checking
// and reading that message costs; and one frame of the gameplay scene on a client in a room over the
// loopback transport whose six other players' cars arrive as states through the room service (goal:
// under the gameplay frame goal of 0.5 ms).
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
#include "platform/net/ValueCodec.h"
#include "platform/net/ValueList.h"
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
    // A car's state message as its owner's client sends it.
    static std::vector<std::uint8_t> StateMessage(int viewId, const std::vector<net::Value>& values) {
        return net::StateMessageBytes(viewId, net::StateStream::ForReading(values));
    }
    // The view of this client's own car in the room; null when the car could not be made.
    net::NetworkView* OwnCarView() {
        engine::GameObject* car = client->Instantiate("Player Cars/Sandviper", {0, 0.5f, 0}, engine::Quaternion::identity());
        if (!car) return nullptr;
        Settle();
        return car->GetComponent<net::NetworkView>();
    }
};

net::StateStream WriteState(const net::NetworkView& view) {
    net::StateStream stream = net::StateStream::ForWriting();
    view.SerializeState(stream, {});
    return stream;
}

// The message as the service relays it to the others: stamped with the sender.
std::vector<std::uint8_t> Relayed(int sender, const std::vector<std::uint8_t>& message) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(net::Op::StateIn)};
    net::ValueCodec::PutVarint(static_cast<std::uint32_t>(sender), out);
    out.insert(out.end(), message.begin() + 1, message.end());
    return out;
}

// Sizes, and the owner's cost to write its car's stream and build the message, per tick.
void BM_CarStateMessage(benchmark::State& state) {
    Room room;
    const net::NetworkView* view = room.OwnCarView();
    if (!view) return state.SkipWithError("no car");
    std::vector<std::uint8_t> message;
    for (auto _ : state) {
        message = net::StateMessageBytes(view->viewId(), WriteState(*view));
        benchmark::DoNotOptimize(message.data());
    }
    const std::size_t wire = message.size();
    const net::StateStream stream = WriteState(*view);
    const std::vector<net::Value> values = stream.Values();
    const std::vector<net::Value> sync(values.begin(), values.begin() + VHX_PhotonSync::kSegmentValues);
    const std::size_t raw = RawBytes(values);
    const std::size_t list = stream.ByteCount();
    const std::size_t types = 1 + (values.size() + 1) / 2; // the count (one byte below 128) and the half-byte types
    const std::size_t relayed = Relayed(room.client->LocalPlayer().actorNumber, message).size();
    state.counters["values"] = static_cast<double>(values.size());
    state.counters["wireBytes"] = static_cast<double>(wire);
    state.counters["rawBytes"] = static_cast<double>(raw);
    state.counters["typeBytes"] = static_cast<double>(types);
    state.counters["envelopeBytes"] = static_cast<double>(wire - list);
    state.counters["relayedBytes"] = static_cast<double>(relayed);
    state.counters["wireOverRaw"] = static_cast<double>(wire) / static_cast<double>(raw);
    state.counters["syncWireOverRaw"] = static_cast<double>(Room::StateMessage(view->viewId(), sync).size()) /
                                        static_cast<double>(RawBytes(sync));
    // What one player sends, and what it receives from six others, a second.
    state.counters["sentBytesPerSecondAt50Hz"] = static_cast<double>(wire) * 50.0;
    state.counters["receivedBytesPerSecondAt50Hz"] = static_cast<double>(relayed) * 50.0 * kRemoteCars;
}
BENCHMARK(BM_CarStateMessage)->Unit(benchmark::kMicrosecond);

// The service's part of one state: its ids read, its values checked without building them, the
// sender stamped.
void BM_CarStateCheckAndStamp(benchmark::State& state) {
    Room room;
    const net::NetworkView* view = room.OwnCarView();
    if (!view) return state.SkipWithError("no car");
    const auto message = net::StateMessageBytes(view->viewId(), WriteState(*view));
    for (auto _ : state) {
        const auto header = net::ReadStateHeader(message);
        const auto count = net::ValueList::Check(std::span(message).subspan(header->valuesAt));
        benchmark::DoNotOptimize(count.ok());
        const auto out = Relayed(2, message);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CarStateCheckAndStamp)->Unit(benchmark::kMicrosecond);

// A receiver's decode of one relayed state: the values checked and every one read by its type, as
// the car's three segments read them (without their range checks).
void BM_CarStateDecode(benchmark::State& state) {
    Room room;
    const net::NetworkView* view = room.OwnCarView();
    if (!view) return state.SkipWithError("no car");
    const net::StateStream written = WriteState(*view);
    const auto message = Relayed(2, net::StateMessageBytes(view->viewId(), written));
    std::vector<net::ValueType> types;
    for (const auto& v : written.Values()) types.push_back(net::TypeOf(v));
    for (auto _ : state) {
        const auto header = net::ReadStateHeader(message);
        auto parsed = net::StateStream::FromBytes(std::span(message).subspan(header->valuesAt));
        net::StateStream& stream = parsed.value();
        for (net::ValueType type : types) {
            switch (type) {
            case net::ValueType::Bool: benchmark::DoNotOptimize(stream.ReceiveNext<bool>()); break;
            case net::ValueType::Int: benchmark::DoNotOptimize(stream.ReceiveNext<std::int32_t>()); break;
            case net::ValueType::Float: benchmark::DoNotOptimize(stream.ReceiveNext<float>()); break;
            case net::ValueType::Null:
            case net::ValueType::String:
                benchmark::DoNotOptimize(stream.ReceiveNext<std::optional<std::string>>());
                break;
            case net::ValueType::Vector3: benchmark::DoNotOptimize(stream.ReceiveNext<engine::Vector3>()); break;
            case net::ValueType::Quaternion:
                benchmark::DoNotOptimize(stream.ReceiveNext<engine::Quaternion>());
                break;
            default: benchmark::DoNotOptimize(stream.ReceiveNext<engine::Color>()); break;
            }
        }
        if (stream.HasError()) return state.SkipWithError(stream.Error().c_str());
    }
}
BENCHMARK(BM_CarStateDecode)->Unit(benchmark::kMicrosecond);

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
    std::vector<net::Value> values = WriteState(*mine->GetComponent<net::NetworkView>()).Values();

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
