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
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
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
    double onFootMetres = -1;  // how far its character was seen walking; -1 when never seen on foot
    bool seated = false;       // its character sits in its car now
};

struct OnlineDriftReport final : AutoplayReport {
    std::string name;
    Pose pose;
    double driftPoints = 0;
    bool master = false;
    double walkedMetres = 0;  // on foot, by this player
    std::vector<SeenPlayer> peers;
    std::map<std::string, double> onFootSeen;

    json::Value Summary() const override {
        json::Value out = json::Value::object();
        out["name"] = name;
        out["master"] = master;
        out["pose"] = PoseJson(pose);
        out["driftPoints"] = driftPoints;
        out["walkedMetres"] = walkedMetres;
        json::Value seen = json::Value::array();
        for (const SeenPlayer& p : peers) {
            json::Value one = json::Value::object();
            one["name"] = p.name;
            one["pose"] = PoseJson(p.pose);
            one["points"] = p.points;
            if (p.onFootMetres >= 0) one["onFootMetres"] = p.onFootMetres;
            one["seated"] = p.seated;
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
    void OnFrame() override { WatchCharacters(); }

private:
    // Where each other player's character was first seen on foot, by its owner's name.
    std::map<std::string, engine::Vector3> _footStart;
    void WatchCharacters();
    static const character::ThirdPersonController* CharacterOf(const SK_PlayerManager& car);
    static net::Client& Game() { return net::Network::Client(); }
    static bool EveryoneDone() {
        for (const net::Player& p : Game().Players())
            if (!net::FindProperty<bool>(p.customProperties, kDoneProperty)) return false;
        return true;
    }
    void Record();
};

const character::ThirdPersonController* OnlineDriftPlayer::CharacterOf(const SK_PlayerManager& car) {
    const auto* carView = car.GetComponent<net::NetworkView>();
    if (!carView) return nullptr;
    for (net::NetworkView* view : net::NetworkView::All())
        if (view != carView && view->ownerActor() == carView->ownerActor())
            if (auto* walker = view->GetComponent<character::ThirdPersonController>()) return walker;
    return nullptr;
}

void OnlineDriftPlayer::WatchCharacters() {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager || !manager->currentPlayerCar) return;
    for (const auto& [viewId, scorer] : manager->allNetworkPlayers) {
        if (!scorer || scorer.Get() == manager->currentPlayerCar.Get()) continue;
        const character::ThirdPersonController* walker = CharacterOf(*scorer);
        if (!walker || walker->transform().parent() != nullptr) continue;
        const std::string name = online::NetworkPlayerLines::OwnerNickname(*scorer);
        const engine::Vector3 at = walker->transform().position();
        auto [start, first] = _footStart.emplace(name, at);
        double& far = report->onFootSeen[name];
        far = std::max(far, static_cast<double>(engine::Vector3::Distance(start->second, at)));
    }
}

void OnlineDriftPlayer::Record() {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager || !manager->currentPlayerCar) return;
    const SK_PlayerManager& mine = *manager->currentPlayerCar;
    report->pose = PoseOf(mine.transform());
    report->driftPoints = mine.totalDriftPoints;
    report->peers.clear();
    for (const auto& [viewId, scorer] : manager->allNetworkPlayers) {
        if (!scorer || scorer.Get() == &mine) continue;
        SeenPlayer seen{online::NetworkPlayerLines::OwnerNickname(*scorer), PoseOf(scorer->transform()),
                        scorer->totalDriftPoints};
        if (auto it = report->onFootSeen.find(seen.name); it != report->onFootSeen.end()) seen.onFootMetres = it->second;
        const character::ThirdPersonController* walker = CharacterOf(*scorer);
        seen.seated = walker && walker->transform().parent() != nullptr;
        report->peers.push_back(seen);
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
    if (report->master) {
        // Out of the car, 10 m on foot and back in, through the HUD's buttons and the character's stick.
        if (!Click("HUD Canvas/GamePlayPanel/ExitVehicleButton")) Problem("the exit button did not go");
        co_await engine::WaitForSeconds(0.5f);
        auto* walker = dynamic_cast<character::ThirdPersonController*>(manager->currentPlayerCharacter.Get());
        if (walker && walker->transform().parent() == nullptr) {
            const engine::Vector3 start = walker->transform().position();
            walker->inputs.move = {0.0f, 1.0f};
            auto walked = [walker, start] { return engine::Vector3::Distance(walker->transform().position(), start) >= 10.0f; };
            co_await Wait(walked, "the walk of 10 m");
            walker->inputs.move = {};
            report->walkedMetres = engine::Vector3::Distance(walker->transform().position(), start);
            Say(fmt::format("walked {:.1f} m", report->walkedMetres));
            co_await engine::WaitForSeconds(2.0f);  // the others see the character stand
        } else {
            Problem("the character did not get out of the car");
        }
        if (!Click("HUD Canvas/GamePlayPanel/EnterVehicleButton")) Problem("the enter button did not go");
        co_await engine::WaitForSeconds(1.0f);
    }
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
