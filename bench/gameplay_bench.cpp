// One frame of the gameplay scene in a room: the local car and six remote copies whose drift scores
// come in on state streams (every observed segment written, turned into bytes and read back into
// the copies every frame), physics included; and the same with 49 copies, for a crowded scene.
// Goals, on one core: 7 cars at most half of the 82.3 us the frame took before the per-frame work
// was cut (41 us), and 50 cars under 0.25 ms. Each run prints the baseline and goal as counters.
// This host's speed swings, so the 7-car goal is judged against the older build run in turn on the
// same core (bench/frame-against 02183d0) and the instructions by bench/frame-instructions.
#include "core/SK_GameplayManager.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UI_NetworkPlayerLine.h"
#include "game/GameScenes.h"
#include "game/PlayerCars.h"
#include "online/VHX_PhotonSync.h"
#include "vehicle/VHX_FuelTank.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/json/SettingsAssets.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/OfflineClient.h"
#include "platform/net/StateStream.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// In a room with six other players; the local player is actor 1.
class RoomClient final : public net::OfflineClient {
public:
    explicit RoomClient(int remoteCars) {
        _local.actorNumber = 1;
        _local.isLocal = true;
        for (int i = 0; i < remoteCars; ++i) {
            net::Player other;
            other.actorNumber = 2 + i;
            _others.push_back(other);
        }
    }
    bool IsConnected() const override { return true; }
    bool IsConnectedAndReady() const override { return true; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return _local; }
    const net::Player* FindPlayer(int actorNumber) const override {
        if (actorNumber == _local.actorNumber) return &_local;
        for (const auto& p : _others)
            if (p.actorNumber == actorNumber) return &p;
        return nullptr;
    }

private:
    net::Player _local;
    std::vector<net::Player> _others;
};

struct HeldInputs final : carkit::VehicleInputProvider {
    carkit::VehicleInputs inputs{0.4f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f};
    carkit::VehicleInputs ReadInputs() override { return inputs; }
};

class ScoreLine final : public SK_UI_NetworkPlayerLine {};

// The shipped tuning (the defaults) and the catalogue of the game's car models, in a folder of its own.
std::filesystem::path WriteAssets() {
    const auto dir = std::filesystem::temp_directory_path() / "ds-gameplay-bench-assets";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "SK_Settings.json") << "{}";
    std::string cars = R"({"playerCars":[)";
    for (const auto& model : game::PlayerCars::Models())
        cars += std::string(cars.back() == '[' ? "" : ",") + R"({"car":")" + std::string(game::PlayerCars::kTemplatePrefix) +
                model.name + R"(","price":0})";
    std::ofstream(dir / "SK_PlayerCars.json") << cars << "]}";
    return dir;
}

// The owner's drive: round a circle of 12 m at 8 m/s about `centre`.
struct OwnerDrive {
    engine::Vector3 centre;
    float side = 1.0f;  // +1 turning right
    static constexpr float kRadius = 12.0f;
    static constexpr float kSpeed = 8.0f;

    VHX_PhotonSync::State At(float seconds) const {
        const float turn = side * kSpeed / kRadius;  // rad/s, + to the right
        const float theta = turn * seconds;
        VHX_PhotonSync::State s;
        s.position = centre + engine::Vector3{std::sin(theta), 0.0f, std::cos(theta)} * kRadius;
        s.velocity = engine::Vector3{std::cos(theta), 0.0f, -std::sin(theta)} * (kRadius * turn);
        s.rotation = engine::Quaternion::Euler(0.0f, std::atan2(s.velocity.x, s.velocity.z) * 57.29578f, 0.0f);
        s.angularVelocity = engine::Vector3{0.0f, turn, 0.0f};
        s.gasInput = 0.4f;
        s.steerInput = 0.8f * side;
        s.engineRPM = 3000.0f;
        s.gear = 1;
        s.engineRunning = true;
        s.gearStateIndex = VHX_PhotonSync::GearStateCode(carkit::GearState::Drive);
        return s;
    }
};

// What the owner's view writes for one observed component: the scorer's and the car sync's segments
// from the owner's values, any other component's from itself.
struct OwnerSegment {
    enum class Kind { Scorer, Sync, Other } kind;
    net::ObservedComponent* other = nullptr;
};

struct RemoteCar {
    net::NetworkView* view = nullptr;
    OwnerDrive owner;
    float pending = 0.0f; // what the owner sends
    float banked = 0.0f;
    std::vector<engine::Component*> observed;  // as the copy's view lists them at spawn
    std::vector<OwnerSegment> segments;        // the owner's side of each, in that order
};

// The owner's side is another process in a room: its views are read once here rather than in the
// measured frames.
std::vector<OwnerSegment> OwnerSegments(const net::NetworkView& view, const std::vector<engine::Component*>& observed) {
    std::vector<OwnerSegment> out;
    for (engine::Component* component : observed) {
        if (component == view.GetComponent<SK_PlayerManager>())
            out.push_back({OwnerSegment::Kind::Scorer});
        else if (component == view.GetComponent<VHX_PhotonSync>())
            out.push_back({OwnerSegment::Kind::Sync});
        else if (auto* other = dynamic_cast<net::ObservedComponent*>(component))
            out.push_back({OwnerSegment::Kind::Other, other});
    }
    return out;
}

// The measured frames go through here, so that an instruction counter can be told to count them
// alone (bench/frame-instructions): setting the scene up costs far more than a frame.
template <typename Frame>
[[gnu::noinline]] void MeasuredFrame(Frame& frame) {
    frame();
}

void BM_GameplayFrameWithRemoteCars(benchmark::State& state) {
    const int kRemoteCars = static_cast<int>(state.range(0));
    engine::Log::SetConsoleEnabled(false);
    prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
    json::SettingsAssets::SetDirectory(WriteAssets());
    auto engine = std::make_unique<engine::Engine>();
    auto world = std::make_unique<physics::PhysicsWorld>();
    game::RegisterGameContent();
    for (const char* path : {core::kNetworkPlayerScoreTemplate, core::kNetworkPlayerEndScoreTemplate})
        engine->RegisterTemplate(path, [](engine::GameObject& root) { root.AddComponent<ScoreLine>(); });

    // The offline start spawns the local car; the room comes afterwards.
    engine->LoadScene(game::GameplaySceneIndex);
    SK_GameplayManager* manager = nullptr;
    for (int i = 0; i < 200 && !(manager && manager->raceStarted); ++i) {
        engine->RunFrame(kFrameSeconds);
        manager = SK_GameplayManager::Instance();
    }
    if (!manager || !manager->currentPlayerCar) {
        state.SkipWithError("the race did not start");
        return;
    }
    auto local = std::make_shared<HeldInputs>();
    manager->currentPlayerCar->CarController()->inputProvider = local;
    net::Network::Use(std::make_unique<RoomClient>(kRemoteCars));
    manager->offlineMode = false;

    std::vector<RemoteCar> remotes;
    const auto& models = game::PlayerCars::Models();
    for (int i = 0; i < kRemoteCars; ++i) {
        // A ring round the plaza's middle for a room; a crowd gets a grid of 28 m cells, one car circling in each.
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kRemoteCars;
        const engine::Vector3 at = kRemoteCars <= 8 ? engine::Vector3{40.0f * std::sin(angle), 0.0f, 40.0f * std::cos(angle)}
                                                    : engine::Vector3{-84.0f + 28.0f * static_cast<float>(i % 7), 0.0f,
                                                                      -84.0f + 28.0f * static_cast<float>(i / 7)};
        const auto& model = models[static_cast<std::size_t>(i) % models.size()];
        const OwnerDrive owner{at, i % 2 ? 1.0f : -1.0f};
        const VHX_PhotonSync::State start = owner.At(0.0f);
        engine::GameObject* car = engine->Instantiate(std::string(game::PlayerCars::kTemplatePrefix) + model.name,
                                                      start.position, start.rotation);
        auto* view = car->GetComponent<net::NetworkView>();
        (void)view->SetViewId(1001 + i);
        view->SetOwnerActor(2 + i);
        car->GetComponent<carkit::CarController>()->StartEngine();
        manager->NetworkPlayerSpawned(view->viewId());
        RemoteCar remote{view, owner, 0.0f, 100.0f * static_cast<float>(i), view->ObservedComponents(), {}};
        remote.segments = OwnerSegments(*view, remote.observed);
        remotes.push_back(std::move(remote));
    }
    // A long run drives the local car for many minutes of game time: it is refuelled as at a gas
    // station once a minute, before its tank runs dry and the engine stops.
    auto* tank = manager->currentPlayerCar->gameObject().GetComponentInChildren<VHX_FuelTank>(true);
    int framesSinceRefill = 0;
    std::size_t bytes = 0;
    float seconds = 0.0f;
    // One frame: every owner's tick over the wire into this client's copy, then the frame.
    auto frame = [&] {
        seconds += kFrameSeconds;
        if (tank && ++framesSinceRefill == 3600) {
            framesSinceRefill = 0;
            tank->Refill();
        }
        for (RemoteCar& remote : remotes) {
            remote.pending += 3.3f;
            if (remote.pending > 1500.0f) {
                remote.banked += remote.pending;
                remote.pending = 0.0f;
            }
            // The owner's side of the tick, over the wire and into this client's copy.
            // Every observed component's segment in the view's order, as the owner's view writes them,
            // the scorer's with the owner's points (the copy's own pose stands for the owner's).
            net::StateStream out = net::StateStream::ForWriting();
            for (const OwnerSegment& segment : remote.segments) {
                switch (segment.kind) {
                case OwnerSegment::Kind::Scorer:
                    SK_PlayerManager::WriteSegment(out, {std::string("Player ") + std::to_string(remote.view->ownerActor()),
                                                         remote.pending, remote.banked});
                    break;
                case OwnerSegment::Kind::Sync: VHX_PhotonSync::WriteState(out, remote.owner.At(seconds)); break;
                case OwnerSegment::Kind::Other: segment.other->OnSerializeView(out, net::MessageInfo{}); break;
                }
            }
            const std::vector<std::uint8_t> wire = out.ToBytes();
            bytes += wire.size();
            auto in = net::StateStream::FromBytes(wire);
            if (!in) {
                state.SkipWithError("a stream did not read back");
                break;
            }
            net::MessageInfo info;
            info.senderActor = remote.view->ownerActor();
            info.viewId = remote.view->viewId();
            remote.view->SerializeState(in.value(), info);
        }
        engine->RunFrame(kFrameSeconds);
    };
    for (int i = 0; i < 120; ++i) frame(); // settle and get going
    bytes = 0;
    for (auto _ : state) MeasuredFrame(frame);
    state.counters["streamBytes/frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    if (kRemoteCars == 6) state.counters["baselineUs"] = 82.3;
    state.counters["goalUs"] = kRemoteCars == 6 ? 41.0 : 250.0;
    // What the frames did: the copies move, and their scorers show what the owners sent.
    if (manager->allNetworkPlayersInOrder.size() != static_cast<std::size_t>(kRemoteCars))
        state.SkipWithError("the remote players were not all listed");
    for (const RemoteCar& remote : remotes) {
        if (remote.view->ObservedComponents() != remote.observed)
            state.SkipWithError("a copy's observed components changed during the frames");
        const auto* scorer = remote.view->GetComponent<SK_PlayerManager>();
        if (scorer->n_totalDriftPoints != remote.banked || scorer->nickName.empty())
            state.SkipWithError("a remote scorer did not take its stream");
        if (scorer->CarController()->rigidbody()->velocity().magnitude() < 2.0f)
            state.SkipWithError("a remote car stands still");
    }
    if (manager->currentPlayerCar->CarController()->rigidbody()->velocity().magnitude() < 2.0f)
        state.SkipWithError("the local car stands still");

    engine.reset();
    world.reset();
    net::Network::Use(nullptr);
    json::SettingsAssets::Clear();
    prefs::Prefs::Use(nullptr);
}
BENCHMARK(BM_GameplayFrameWithRemoteCars)->ArgName("remoteCars")->Arg(6)->Arg(49)->Unit(benchmark::kMicrosecond);

} // namespace
