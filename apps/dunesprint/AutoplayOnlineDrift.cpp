// Drifting together in one room with other game processes over the room service: every player paints
// its car and fits wheels in the garage, picks its character, joins the room "online-drift" (the first
// makes it and loads the level for all), drives circles with the handbrake kicking the rear out for
// 60 s, stops, and once everyone has stopped reports its own pose, banked points, paint, loadout and
// character and what it sees of every other player's car, and when (by the wall clock) the car and the
// score line of any player who vanished from the room went.
#include "apps/dunesprint/Autoplay.h"
#include "apps/dunesprint/AutoplayDriver.h"
#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UICanvasManager.h"
#include "game/GameScenes.h"
#include "online/NetworkPlayerLines.h"
#include "online/SK_UI_NetworkPlayerScore.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "vehicle/VHX_Customizer.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
// Each player takes one of these by its process id, so that players differ in what the others must see.
constexpr const char* kPaints[] = {"Paint Red", "Paint Blue", "Paint Black", "Paint Yellow", "Paint Green", "Paint Orange"};
constexpr const char* kWheels[] = {"Wheel Stock", "Wheel Sport", "Wheel Mesh"};
constexpr std::size_t kCharacterSteps = 3;

// Milliseconds since the Unix epoch: another process (the one that killed a player) can compare them.
double WallClockMs() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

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

// What shows of a car's customization: its paint and the parts on it.
struct Looks {
    json::Value paint = json::Value::object();
    json::Value loadout = json::Value::object();
};

Looks LooksOf(const SK_PlayerManager& car) {
    Looks looks;
    json::Value& loadout = looks.loadout;
    auto* customizer = car.gameObject().GetComponentInChildren<VHX_Customizer>(true);
    if (!customizer) return looks;
    if (const carkit::PaintManager* m = customizer->PaintManager()) {
        const engine::Color c = m->color();
        looks.paint = {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    }
    if (const carkit::WheelManager* m = customizer->WheelManager()) loadout["wheel"] = m->index();
    if (const carkit::SpoilerManager* m = customizer->SpoilerManager()) loadout["spoiler"] = m->index();
    if (const carkit::SirenManager* m = customizer->SirenManager()) loadout["siren"] = m->index();
    if (const carkit::NeonManager* m = customizer->NeonManager()) loadout["neon"] = m->index();
    if (const carkit::DecalManager* m = customizer->DecalManager()) {
        json::Value decals = json::Value::array();
        for (int p = 0; p < carkit::DecalManager::kPositions; ++p) decals.push_back(m->index(static_cast<carkit::DecalPosition>(p)));
        loadout["decals"] = decals;
    }
    return looks;
}

struct SeenPlayer {
    std::string name;
    Pose pose;
    double points = 0;
    double onFootMetres = -1;  // how far its character was seen walking; -1 when never seen on foot
    bool seated = false;       // its character sits in its car now
    std::string character;     // the character model seen with its car
    std::string onFootCharacter; // the character model seen walking; empty when never seen on foot
    Looks looks;
};

// A player whose car was seen and then went without the room ending: when (wall clock, ms since the
// epoch; -1 when not seen) its car went, its score line turned red and the line hid.
struct GonePlayer {
    double carGoneAtMs = -1;
    double lineRedAtMs = -1;
    double lineHiddenAtMs = -1;
};

struct OnlineDriftReport final : AutoplayReport {
    std::string name;
    Pose pose;
    double driftPoints = 0;
    bool master = false;
    double walkedMetres = 0;  // on foot, by this player
    std::string character;
    Looks looks;
    std::vector<SeenPlayer> peers;
    std::map<std::string, double> onFootSeen;
    std::map<std::string, std::string> onFootCharacters;
    std::map<std::string, GonePlayer> gone;

    json::Value Summary() const override {
        json::Value out = json::Value::object();
        out["name"] = name;
        out["master"] = master;
        out["pose"] = PoseJson(pose);
        out["driftPoints"] = driftPoints;
        out["walkedMetres"] = walkedMetres;
        out["character"] = character;
        out["paint"] = looks.paint;
        out["loadout"] = looks.loadout;
        json::Value seen = json::Value::array();
        for (const SeenPlayer& p : peers) {
            json::Value one = json::Value::object();
            one["name"] = p.name;
            one["pose"] = PoseJson(p.pose);
            one["points"] = p.points;
            if (p.onFootMetres >= 0) one["onFootMetres"] = p.onFootMetres;
            one["seated"] = p.seated;
            one["character"] = p.character;
            if (!p.onFootCharacter.empty()) one["onFootCharacter"] = p.onFootCharacter;
            one["paint"] = p.looks.paint;
            one["loadout"] = p.looks.loadout;
            seen.push_back(one);
        }
        out["peers"] = seen;
        json::Value gonePlayers = json::Value::array();
        for (const auto& [who, g] : gone) {
            json::Value one = json::Value::object();
            one["name"] = who;
            one["carGoneAtMs"] = g.carGoneAtMs;
            one["lineRedAtMs"] = g.lineRedAtMs;
            one["lineHiddenAtMs"] = g.lineHiddenAtMs;
            gonePlayers.push_back(one);
        }
        out["peersGone"] = gonePlayers;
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
    void OnFrame() override {
        WatchCharacters();
        if (!_recorded) WatchLeavers();
    }

private:
    // Where each other player's character was first seen on foot, by its owner's name.
    std::map<std::string, engine::Vector3> _footStart;
    // The owner's name of every other car seen, by the car's view id (the name goes with the car).
    std::map<int, std::string> _carNames;
    // Once the others are recorded, they leave at the end as planned: no longer watched.
    bool _recorded = false;
    void WatchCharacters();
    void WatchLeavers();
    engine::Routine DressTheCar();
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
        report->onFootCharacters[name] = walker->gameObject().name();
        double& far = report->onFootSeen[name];
        far = std::max(far, static_cast<double>(engine::Vector3::Distance(start->second, at)));
    }
}

void OnlineDriftPlayer::WatchLeavers() {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager || !manager->currentPlayerCar) return;
    const double now = WallClockMs();
    for (const auto& [viewId, scorer] : manager->allNetworkPlayers) {
        if (scorer) {
            // The owner leaves the room's list a moment before its car goes: its name is kept from before.
            std::string name = online::NetworkPlayerLines::OwnerNickname(*scorer);
            if (scorer.Get() != manager->currentPlayerCar.Get() && !name.empty()) _carNames[viewId] = std::move(name);
            continue;
        }
        auto seen = _carNames.find(viewId);
        if (seen == _carNames.end()) continue;
        GonePlayer& g = report->gone[seen->second];
        if (g.carGoneAtMs < 0) {
            g.carGoneAtMs = now;
            Say(fmt::format("the car of {} is gone", seen->second));
        }
    }
    // The live score lines as the player sees them: a line whose player went turns red, then hides.
    const SK_UICanvasManager* hud = SK_UICanvasManager::Instance();
    if (!hud) return;
    for (const auto& line : hud->allNetworkPlayerScores) {
        const auto* score = dynamic_cast<const SK_UI_NetworkPlayerScore*>(line.Get());
        if (!score || score->player || !score->playerName) continue;
        auto g = report->gone.find(score->playerName->text());
        if (g == report->gone.end()) continue;
        const bool red = score->background && score->background->color() == engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
        if (red && g->second.lineRedAtMs < 0) g->second.lineRedAtMs = now;
        if (!score->gameObject().activeInHierarchy() && g->second.lineHiddenAtMs < 0) {
            g->second.lineHiddenAtMs = now;
            Say(fmt::format("the score line of {} is gone", g->first));
        }
    }
}

void OnlineDriftPlayer::Record() {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager || !manager->currentPlayerCar) return;
    const SK_PlayerManager& mine = *manager->currentPlayerCar;
    report->pose = PoseOf(mine.transform());
    report->driftPoints = mine.totalDriftPoints;
    report->looks = LooksOf(mine);
    if (const engine::Component* character = manager->currentPlayerCharacter.Get())
        report->character = character->gameObject().name();
    report->peers.clear();
    for (const auto& [viewId, scorer] : manager->allNetworkPlayers) {
        if (!scorer || scorer.Get() == &mine) continue;
        SeenPlayer seen;
        seen.name = online::NetworkPlayerLines::OwnerNickname(*scorer);
        seen.pose = PoseOf(scorer->transform());
        seen.points = scorer->totalDriftPoints;
        if (auto it = report->onFootSeen.find(seen.name); it != report->onFootSeen.end()) seen.onFootMetres = it->second;
        if (auto it = report->onFootCharacters.find(seen.name); it != report->onFootCharacters.end())
            seen.onFootCharacter = it->second;
        const character::ThirdPersonController* walker = CharacterOf(*scorer);
        seen.seated = walker && walker->transform().parent() != nullptr;
        if (walker) seen.character = walker->gameObject().name();
        seen.looks = LooksOf(*scorer);
        report->peers.push_back(seen);
    }
}

// The garage's paint and wheels and the character screen's choice, as a player picks them before going online.
engine::Routine OnlineDriftPlayer::DressTheCar() {
    // Players given looks 0, 1, 2... differ in all three as far as the lists go.
    const auto pick = static_cast<std::size_t>(Autoplay::Look() >= 0 ? Autoplay::Look() : ::getpid());
    const std::string paint = kPaints[pick % std::size(kPaints)];
    const std::string wheels = kWheels[pick % std::size(kWheels)];
    if (!ClickMenu("MainMenu/ModCarPanel/GarageButton")) co_return;
    co_await UseGarageItem("Paint", paint);
    co_await UseGarageItem("Wheels", wheels);
    (void)ClickMenu("GarageMenu/Back");
    Say(fmt::format("dressed the car in {} with {}", paint, wheels));
    // And who walks when the player leaves the car: one to three steps on the character screen.
    if (!ClickMenu("MainMenu/CharacterButton")) co_return;
    for (std::size_t step = 0; step <= pick % kCharacterSteps; ++step) (void)ClickMenu("CharacterMenu/NextButton");
    (void)ClickMenu("CharacterMenu/BackButton");
}

engine::Routine OnlineDriftPlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    report->name = fmt::format("Driver {}", static_cast<int>(::getpid() % 100000));
    if (!PassWelcomeScreen(report->name)) Problem("the welcome screen did not take the name");
    report->name = SK_API::GetPlayerName();
    Say("playing as " + report->name);
    co_await DressTheCar();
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
    _recorded = true;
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
