// Drifting together in one room with other game processes over the room service: every player joins
// the room "online-drift" (the first makes it and loads the level for all), drives circles with the
// handbrake kicking the rear out for 60 s, stops, and once everyone has stopped reports its own pose
// and banked points and what it sees of every other player's car.
#include "apps/dunesprint/Autoplay.h"
#include "apps/dunesprint/AutoplayDriver.h"
#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "game/GameScenes.h"
#include "online/NetworkPlayerLines.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

constexpr const char* kRoomName = "online-drift";
constexpr float kOthersSeconds = 120.0f;
constexpr float kDriveSeconds = 60.0f;
constexpr const char* kDoneProperty = "driftDone";

struct Pose {
    engine::Vector3 position;
    float headingDegrees = 0.0f;
};

Pose PoseOf(const engine::Transform& t) {
    const engine::Vector3 f = t.forward();
    return {t.position(), std::atan2(f.x, f.z) * 57.2957795f};
}

json::Value PoseJson(const Pose& p) {
    json::Value out = json::Value::object();
    out["x"] = p.position.x;
    out["y"] = p.position.y;
    out["z"] = p.position.z;
    out["headingDeg"] = p.headingDegrees;
    return out;
}

struct SeenPlayer {
    std::string name;
    Pose pose;
    double points = 0;
};

struct OnlineDriftReport final : AutoplayReport {
    std::string name;
    Pose pose;
    double driftPoints = 0;
    bool master = false;
    std::vector<SeenPlayer> peers;

    json::Value Summary() const override {
        json::Value out = json::Value::object();
        out["name"] = name;
        out["master"] = master;
        out["pose"] = PoseJson(pose);
        out["driftPoints"] = driftPoints;
        json::Value seen = json::Value::array();
        for (const SeenPlayer& p : peers) {
            json::Value one = json::Value::object();
            one["name"] = p.name;
            one["pose"] = PoseJson(p.pose);
            one["points"] = p.points;
            seen.push_back(one);
        }
        out["peers"] = seen;
        out["problems"] = problems;
        return out;
    }
};

// Full throttle on a left-hand circle; the handbrake is pulled for a moment every few seconds.
struct CircleInputs final : carkit::VehicleInputProvider {
    bool stop = false;
    carkit::VehicleInputs ReadInputs() override {
        if (stop) return {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        const float t = engine::Time::time();
        const bool kick = std::fmod(t, 4.0f) < 0.3f;
        return {0.8f, 0.0f, -1.0f, kick ? 1.0f : 0.0f, 0.0f, 0.0f};
    }
};

class OnlineDriftPlayer final : public AutoplayDriver {
public:
    std::shared_ptr<OnlineDriftReport> report = std::make_shared<OnlineDriftReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;

private:
    static net::Client& Game() { return net::Network::Client(); }
    static bool EveryoneDone() {
        for (const net::Player& p : Game().Players())
            if (!net::FindProperty<bool>(p.customProperties, kDoneProperty)) return false;
        return true;
    }
    void Record();
};

void OnlineDriftPlayer::Record() {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager || !manager->currentPlayerCar) return;
    const SK_PlayerManager& mine = *manager->currentPlayerCar;
    report->pose = PoseOf(mine.transform());
    report->driftPoints = mine.totalDriftPoints;
    report->peers.clear();
    for (const auto& [viewId, scorer] : manager->allNetworkPlayers) {
        if (!scorer || scorer.Get() == &mine) continue;
        report->peers.push_back({online::NetworkPlayerLines::OwnerNickname(*scorer), PoseOf(scorer->transform()),
                                 scorer->totalDriftPoints});
    }
}

engine::Routine OnlineDriftPlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    report->name = fmt::format("Driver {}", static_cast<int>(::getpid() % 100000));
    if (!PassWelcomeScreen(report->name)) Problem("the welcome screen did not take the name");
    report->name = SK_API::GetPlayerName();
    SK_API::SetMultiplayer(true);
    Game().SetNickName(report->name);
    if (!Game().Connect()) Problem("the multiplayer client did not start connecting");
    co_await Wait([] { return Game().State() == net::ClientState::ConnectedToMaster; }, "the room service", kOthersSeconds);
    net::RoomOptions options;
    options.maxPlayers = 7;
    Game().SetAutomaticallySyncScene(true);  // a later joiner follows the room's level at once
    if (!Game().JoinRandomOrCreateRoom({}, kRoomName, options)) Problem("the room was not asked for");
    co_await Wait([] { return Game().InRoom(); }, "the room", kOthersSeconds);
    report->master = Game().IsMasterClient();
    Say(fmt::format("in room \"{}\" with {} players", kRoomName, Game().CurrentRoom()->playerCount));
    if (report->master) Game().LoadLevel(game::GameplaySceneIndex);
    co_await Wait([] { return RaceWithPlayerCar(); }, "the race with the car", kOthersSeconds);

    auto inputs = std::make_shared<CircleInputs>();
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (carkit::CarController* car = manager->currentPlayerCar->CarController()) car->inputProvider = inputs;
    Say("drifting");
    co_await engine::WaitForSeconds(kDriveSeconds);
    inputs->stop = true;
    co_await engine::WaitForSeconds(4.0f);  // to a stop; the last drift banks
    Say(fmt::format("stopped with {} banked points", static_cast<int>(manager->currentPlayerCar->totalDriftPoints)));
    (void)Game().SetLocalPlayerProperties({{kDoneProperty, true}});
    co_await Wait([] { return EveryoneDone(); }, "every player to stop", kOthersSeconds);
    co_await engine::WaitForSeconds(2.0f);  // the last states of the others arrive
    Record();
    for (const SeenPlayer& p : report->peers) Say(fmt::format("sees {} with {} points", p.name, p.points));
    co_await engine::WaitForSeconds(3.0f);  // while the others look at this car
    (void)Game().LeaveRoom(false);
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartOnlineDriftScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<OnlineDriftPlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
