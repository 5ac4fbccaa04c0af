// Scenario "drift": in the main menu it chooses offline play and the gameplay scene as the menu does,
// then drives the car through the car's input source only: launches, provokes and holds drifts with
// handbrake, steering and throttle (a small controller on the car's body slip angle and yaw rate keeps
// each slide going) and lets them bank, crashes into a wall with points pending, stops, pauses and
// resumes with the HUD's buttons, and quits with the HUD's quit button.
#include "apps/dunesprint/AutoplayDriver.h"
#include "apps/dunesprint/AutoplayInputs.h"
#include "apps/dunesprint/DriftSummary.h"
#include "core/NPCSpawner.h"
#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_Numbers.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_Settings.h"
#include "core/SK_PlayerCars.h"
#include "game/GameplayScene.h"
#include "game/Layers.h"
#include "game/MainMenuScene.h"
#include "platform/carkit/CarController.h"
#include "platform/audio/AudioSource.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/json/Json.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiDriver.h"
#include "shell/WebServiceClient.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_FuelTank.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace app {
namespace {

using engine::Vector3;
using Mode = DriveIntent::Mode;

constexpr const char* kPauseButton = "HUD Canvas/GamePlayPanel/PauseButton";
constexpr const char* kResumeButton = "HUD Canvas/OptionsPanel/ResumeButton";
constexpr const char* kQuitButton = "HUD Canvas/OptionsPanel/QuitButton";
constexpr const char* kCrashWall = "Environment/Walls/Plaza North East";
constexpr const char* kPlayerName = "Dune Drifter";
constexpr const char* kFirstPaint = "Paint White"; // the garage's free colour

constexpr int kFramesPerSecond = 60;
constexpr float kOpenMetres = 80.0f; // |x| and |z| where the plaza has room to drive on
constexpr int kMaxRaceFrames = kFramesPerSecond * 240;

struct DriftReport final : AutoplayReport {
    std::string car;                          // the car template driven
    int driftsBanked = 0;
    int maxMultiplier = 1;                    // highest multiplier a drift reached
    int topGear = 0;                          // highest forward gear driven in, from 1 (the dashboard's)
    long long pointsBanked = 0;               // whole points of every banked drift (what the profile gains)
    long long coinsBanked = 0;                // whole coins of every banked drift
    long long leaderboardPointsRegistered = 0;// points the web service confirmed
    bool crashed = false;                     // a wall hit cleared a drift's pending points
    float crashClearedPoints = 0.0f;          // the pending points the crash cleared
    bool crashKeptCoins = false;              // pending coins and profile coins untouched by the crash
    bool pausedAndResumed = false;
    bool quit = false;                        // back in the main menu through the HUD's quit button
    DamageSeen damage;                        // the car's damage before leaving
    std::map<std::string, int> sounds;        // clips started during the run, by name
    float fuelUsed = 0.0f;                    // fuel the car burnt, in tank units
    Orvanta::NPCSpawner::Tally pedestrians;   // what the street's pedestrians did

    // The profile's "coins" and "driftPoints", then this run's members, then the driven car's loadout
    // as the store holds it (null when none was stored or it is unreadable).
    json::Value Summary() const override {
        DriftSummary s;
        s.coins = SK_API::GetCoins();
        s.driftPoints = SK_API::GetDriftPoints();
        s.driftsBanked = driftsBanked;
        s.maxMultiplier = maxMultiplier;
        s.topGear = topGear;
        s.leaderboardPointsRegistered = leaderboardPointsRegistered;
        s.pointsBanked = pointsBanked;
        s.coinsBanked = coinsBanked;
        s.crashed = crashed;
        s.crashClearedPoints = SK_Numbers::Cut(crashClearedPoints);
        s.crashKeptCoins = crashKeptCoins;
        s.pausedAndResumed = pausedAndResumed;
        s.quit = quit;
        s.car = car;
        s.name = SK_API::GetPlayerName();
        s.damage = damage;
        s.problems = problems;
        s.fuelUsed = fuelUsed;
        json::Value out = json::ToValue(s);
        json::Value heard = json::Value::object();
        for (const auto& [clip, count] : sounds) heard[clip] = count;
        out["sounds"] = std::move(heard);
        out["pedestrians"] = {{"walked", pedestrians.walked}, {"metres", pedestrians.metres},
                              {"cheered", pedestrians.cheered}, {"avoided", pedestrians.avoided}};
        out["loadout"] = StoredJson(car);
        return out;
    }
};

DamageSeen DriftPlayerDamage(const carkit::CarController* car) {
    DamageSeen seen;
    const VHX_Damage* damage = car ? car->FindPart<VHX_Damage>() : nullptr;
    if (!damage) return seen;
    const VHX_Damage::Summary s = damage->DamageSummary();
    return {s.vertices, s.maxDisplacement, s.wheels, s.lights, s.parts};
}

Vector3 Ahead(const CarReading& r, float metres) {
    return r.position + Vector3{std::sin(r.heading), 0.0f, std::cos(r.heading)} * metres;
}

DriveIntent Cruise(Vector3 target, float kmh) {
    DriveIntent intent;
    intent.mode = Mode::Cruise;
    intent.target = target;
    intent.targetKmh = kmh;
    return intent;
}

DriveIntent Just(Mode mode, int side = 1) {
    DriveIntent intent;
    intent.mode = mode;
    intent.side = side;
    return intent;
}

class DriftPlayer final : public AutoplayDriver {
public:
    std::shared_ptr<DriftReport> report = std::make_shared<DriftReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;
    void OnDestroyed() override;
    // A banked drift is told once the frame is through: the profile has credited it by then.
    void OnAfterFrame() override {
        for (const auto& line : _bankedLines) Say(line);
        _bankedLines.clear();
    }

private:
    // Frames until `done` holds, the race ends or `maxSeconds` of frames pass (then _timedOut is set).
    engine::Routine Until(std::function<bool()> done, float maxSeconds);
    engine::Routine CruiseTo(Vector3 target, float kmh, float withinMetres, float maxSeconds);
    engine::Routine RunUp();
    engine::Routine Straighten();
    engine::Routine DriftOnce(int side, float pendingGoal, float maxSeconds);
    engine::Routine CrashIntoWall();
    engine::Routine PauseAndResume();
    engine::Routine WaitForUploads();

    void Listen();
    // Through the menu (and on a first start the garage) up to the level buttons; false when a step failed.
    bool ChooseOfflineRace(bool firstStart);
    // The car's damage as the player sees it (none without a damage part).
    DamageSeen Damage() const;
    void ReadDamage();
    void OnBanked(SK_PlayerManager& player);
    bool AimedAt(const engine::GameObject& wall) const;
    bool RaceOn() const { return _scorer && _car && SK_GameplayManager::Instance() && _raceFrames < kMaxRaceFrames; }
    CarReading Reading() const { return _car ? ReadCar(*_car) : CarReading{}; }
    void Intend(const DriveIntent& intent) const {
        if (_inputs) _inputs->Intend(intent);
    }

    engine::Ref<SK_PlayerManager> _scorer;
    engine::Ref<carkit::CarController> _car;
    std::shared_ptr<AutoplayInputs> _inputs;
    int _bankedId = 0;
    int _collisionId = 0;
    int _soundId = 0;
    bool _uploadsCounted = false;
    std::function<engine::Routine(int, std::function<void(bool)>)> _previousUpload;
    int _raceFrames = 0;
    bool _timedOut = false;
    bool _wallHit = false; // the car hit a wall since the flag was last cleared
    std::vector<std::string> _bankedLines;
};

void DriftPlayer::OnDestroyed() {
    SK_PlayerManager::OnDriftScoreAchieved.Unsubscribe(_bankedId);
    carkit::CarController::OnCarCollision.Unsubscribe(_collisionId);
    audio::AudioSource::clipStarted.Unsubscribe(_soundId);
    if (_uploadsCounted) SK_GameplayManager::seams.uploadPoints = _previousUpload;
}

void DriftPlayer::Listen() {
    _soundId = audio::AudioSource::clipStarted.Subscribe(
        [report = report](const audio::AudioSource&, const audio::AudioClip& clip) { ++report->sounds[clip.name()]; });
    _bankedId = SK_PlayerManager::OnDriftScoreAchieved.Subscribe([this](SK_PlayerManager& p) { OnBanked(p); });
    _collisionId = carkit::CarController::OnCarCollision.Subscribe(
        [this](carkit::CarController& car, const engine::Collision& hit) {
            const engine::GameObject* other = hit.gameObject.Get();
            if (&car == _car.Get() && other && other->layer() == physics::Layers::NameToLayer(game::Layers::kWalls))
                _wallHit = true;
        });
    // Only to count what the service confirms; the upload itself stays the manager's.
    _previousUpload = SK_GameplayManager::seams.uploadPoints;
    _uploadsCounted = true;
    SK_GameplayManager::seams.uploadPoints = [report = report, previous = _previousUpload](
                                                 int points, std::function<void(bool)> onDone) {
        std::function<void(bool)> counted = [report, points, onDone = std::move(onDone)](bool success) {
            if (success) report->leaderboardPointsRegistered += points;
            if (onDone) onDone(success);
        };
        return previous ? previous(points, std::move(counted))
                        : Orvanta::WebServiceClient::RegisterPoints(points, std::move(counted));
    };
}

bool DriftPlayer::ChooseOfflineRace(bool firstStart) {
    // The first car of the showroom, selected, then an offline free ride in the plaza.
    if (!SelectFirstCar()) return false;
    // A first start takes a colour in the garage (a saving change); later runs come up with it.
    if (firstStart) {
        if (!ClickMenu("MainMenu/ModCarPanel/GarageButton") || !ClickMenu("GarageMenu/Tabs/Paint") ||
            !ClickMenu(std::string("GarageMenu/Paint/") + kFirstPaint) || !ClickMenu("GarageMenu/Back"))
            return false;
        Say("painted the car");
    }
    return ChooseOfflineFreeRide();
}

DamageSeen DriftPlayer::Damage() const { return DriftPlayerDamage(_car.Get()); }

void DriftPlayer::ReadDamage() {
    const carkit::VehicleAddons* addons = _car ? _car->addons() : nullptr;
    if (const VHX_FuelTank* tank = addons ? addons->Get<VHX_FuelTank>() : nullptr) {
        report->fuelUsed = tank->fuelTankCapacityDefault() - tank->fuelTankCapacity;
        Say(fmt::format("the tank holds {:.2f} of {:.0f}", tank->fuelTankCapacity, tank->fuelTankCapacityDefault()));
    }
    report->damage = Damage();
    if (const auto* street = engine::Engine::FindFirst<Orvanta::NPCSpawner>()) report->pedestrians = street->Count();
    const DamageSeen& d = report->damage;
    Say(fmt::format("the car is dented: {} vertices out of place by up to {:.3f} m, {} wheels, {} lights and {} parts "
                    "damaged",
                    d.vertices, d.maxDisplacement, d.wheels, d.lights, d.parts));
}

void DriftPlayer::OnBanked(SK_PlayerManager& player) {
    if (&player != _scorer.Get()) return;
    // The event comes before the scorer clears the drift: these are the banked amounts.
    const int points = SK_Numbers::Credit(player.currentDriftPoints);
    const int coins = SK_Numbers::Credit(player.currentDriftCoins);
    ++report->driftsBanked;
    report->pointsBanked += points;
    report->coinsBanked += coins;
    report->maxMultiplier = std::max(report->maxMultiplier, player.currentMP);
    _bankedLines.push_back(fmt::format("drift {} banked: {} points, {} coins, multiplier {}", report->driftsBanked,
                                       points, coins, player.currentMP));
}

engine::Routine DriftPlayer::Play() {
    Listen();
    co_await WaitForMainMenuSignedIn();
    const bool firstStart = Showing(MenuPath("WelcomeMenu"));
    if (!PassWelcomeScreen(kPlayerName) || !ChooseOfflineRace(firstStart)) {
        GiveUp(fmt::format("could not choose an offline race through the menu (the car catalogue holds {} cars)",
                           SK_PlayerCars::Instance().Count()));
        co_return;
    }
    co_await Wait(InStartPhase, "the frame phase");
    if (!ChooseLevel()) {
        GiveUp("could not choose the level");
        co_return;
    }
    co_await Wait(RaceWithPlayerCar, "the race to start with the player's car");
    _scorer = SK_GameplayManager::Instance()->currentPlayerCar;
    _car = _scorer->CarController();
    if (!_car) {
        GiveUp("the spawned car has no car controller");
        co_return;
    }
    report->car = _car->gameObject().name();
    _inputs = std::make_shared<AutoplayInputs>(*_car);
    _car->inputProvider = _inputs;

    if (const DamageSeen stored = Damage(); stored.vertices > 0)
        Say(fmt::format("the car comes up with its stored dents: {} vertices out of place", stored.vertices));
    // A short drift, a long one that reaches the third multiplier, and two more either way.
    co_await DriftOnce(+1, 350.0f, 8.0f);
    co_await DriftOnce(-1, 3100.0f, 20.0f);
    co_await DriftOnce(+1, 600.0f, 10.0f);
    co_await DriftOnce(-1, 400.0f, 8.0f);
    co_await CrashIntoWall();
    co_await PauseAndResume();
    ReadDamage();

    // Leaving from the paused race's options, as a player does.
    // What the HUD counts is what the profile was given.
    if (RaceOn())
        Say(fmt::format("the HUD shows {} coins; the profile got {} for this race's drifts",
                        ui::UiDriver::TextOf("HUD Canvas/GamePlayPanel/CurrentCoins"), report->coinsBanked));
    const int coinsBeforeQuit = SK_API::GetCoins();
    if (RaceOn() && ui::UiDriver::Click(kPauseButton) && ui::UiDriver::Click(kQuitButton)) {
        // The coins the crash left pending are credited on the way out.
        if (const int kept = SK_API::GetCoins() - coinsBeforeQuit; kept > 0) {
            report->coinsBanked += kept;
            Say(fmt::format("{} coins kept after the crash credited", kept));
        }
        std::function<bool()> atMenu = AtMainMenu;
        co_await Wait(atMenu, "the main menu after leaving the race");
        report->quit = true;
        Say("back in the main menu");
    } else {
        Problem("the race could not be left with the HUD's quit button");
    }
    engine::Engine::Get().RequestQuit();
}
engine::Routine DriftPlayer::Until(std::function<bool()> done, float maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * kFramesPerSecond);
    _timedOut = false;
    for (int frame = 0; RaceOn() && !done(); ++frame) {
        if (frame >= frames) {
            _timedOut = true;
            co_return;
        }
        ++_raceFrames;
        if (_car && _car->gearbox.gearState == carkit::GearState::Drive)
            report->topGear = std::max(report->topGear, _car->currentGear() + 1);
        co_await engine::NextFrame();
    }
}

engine::Routine DriftPlayer::CruiseTo(Vector3 target, float kmh, float withinMetres, float maxSeconds) {
    Intend(Cruise(target, kmh));
    auto arrived = [this, &target, withinMetres] {
        const Vector3 d = target - Reading().position;
        return std::hypot(d.x, d.z) <= withinMetres;
    };
    co_await Until(arrived, maxSeconds);
}

engine::Routine DriftPlayer::RunUp() {
    // Straight on while there is room, back towards the middle of the plaza when not, until the car
    // is fast and calm in the middle part with the last drift run down.
    constexpr float kRoom = 45.0f; // m from the middle
    auto ready = [this] {
        const CarReading r = Reading();
        const bool inside = std::fabs(r.position.x) < kRoom && std::fabs(r.position.z) < kRoom;
        // Up to third gear on the way in.
        Intend(Cruise(inside ? Ahead(r, 60.0f) : Vector3::zero(), 78.0f));
        return inside && r.speedKmh >= 55.0f && std::fabs(r.slipAngle) < 0.1f && std::fabs(r.yawRate) < 0.35f &&
               _scorer->totalDriftTime == 0.0f && _scorer->currentDriftPoints == 0.0f;
    };
    co_await Until(ready, 25.0f);
}

engine::Routine DriftPlayer::Straighten() {
    Intend(Just(Mode::Straighten));
    int calmFrames = 0;
    auto gripping = [this, &calmFrames] {
        const CarReading r = Reading();
        calmFrames = std::fabs(r.slipAngle) < 0.1f && std::fabs(r.yawRate) < 0.4f ? calmFrames + 1 : 0;
        return calmFrames >= 10;
    };
    co_await Until(gripping, 4.0f);
}

engine::Routine DriftPlayer::DriftOnce(int side, float pendingGoal, float maxSeconds) {
    co_await RunUp();
    if (!RaceOn()) co_return;
    if (_timedOut) Problem("no room to run up to a drift");
    const int banked = report->driftsBanked;
    Intend(Just(Mode::Drift, side));
    const float edge = game::GameplayScene::kPlazaHalfMetres - 18.0f;
    auto enough = [this, pendingGoal, edge] {
        const CarReading r = Reading();
        return _scorer->currentDriftPoints >= pendingGoal || std::fabs(r.position.x) > edge ||
               std::fabs(r.position.z) > edge;
    };
    co_await Until(enough, maxSeconds);
    co_await Straighten();

    // Straight on while the drift runs down and banks.
    // Straight on, or back towards the middle when the slide ended near the plaza's edge.
    const Vector3 ahead = Ahead(Reading(), 100.0f);
    const bool roomAhead = std::fabs(ahead.x) < kOpenMetres && std::fabs(ahead.z) < kOpenMetres;
    Intend(Cruise(roomAhead ? ahead : Vector3::zero(), 45.0f));
    auto settled = [this] { return _scorer->currentDriftPoints == 0.0f && _scorer->totalDriftTime == 0.0f; };
    co_await Until(settled, 10.0f);
    if (RaceOn() && report->driftsBanked == banked)
        Problem(fmt::format("a drift to the {} did not bank", side > 0 ? "right" : "left"));
}

bool DriftPlayer::AimedAt(const engine::GameObject& wall) const {
    // Only when the car gets there before the drift banks: the timer must not fall below the drift
    // time on the way, even with the slide over.
    const float reach = Reading().speedKmh / 3.6f * (_scorer->totalDriftTime - SK_Settings::Instance().driftTime - 0.2f);
    if (reach <= 0.0f) return false;
    const physics::Rigidbody* body = _car->rigidbody();
    Vector3 travel = body ? body->velocity() : Vector3::zero();
    travel.y = 0.0f;
    if (travel.magnitude() < 5.0f) return false;
    const int walls = physics::Layers::NameToLayer(game::Layers::kWalls);
    auto hit = physics::PhysicsWorld::Get().Raycast(Reading().position + Vector3{0.0f, 0.5f, 0.0f}, travel.normalized(),
                                                    reach, physics::LayerMask::Of(walls),
                                                    physics::QueryTriggerInteraction::Ignore, body);
    return hit && hit->gameObject.Get() == &wall;
}

engine::Routine DriftPlayer::CrashIntoWall() {
    const engine::GameObject* wall = ui::UiDriver::Find(kCrashWall);
    if (!wall || !RaceOn()) {
        Problem("no wall to crash into");
        co_return;
    }
    // Along the wall a little way off it, then a drift towards it: the slide carries the car into the
    // wall, or lines it up on the wall with points pending and it runs on into it at full throttle.
    const Vector3 face = wall->transform().position() - Vector3{0.0f, 0.0f, 0.3f};
    const float lane = face.z - 20.0f;
    co_await CruiseTo(Vector3{face.x - 100.0f, 0.0f, lane - 15.0f}, 40.0f, 15.0f, 30.0f);
    // Along the lane eastwards, a point 25 m on along it always the target, up to speed.
    auto onTheLane = [this, lane, &face] {
        const CarReading r = Reading();
        Intend(Cruise(Vector3{r.position.x + 25.0f, 0.0f, lane}, 75.0f)); // in third
        return r.position.x >= face.x - 10.0f;
    };
    co_await Until(onTheLane, 20.0f);
    const CarReading lined = Reading();
    if (std::fabs(lined.position.z - lane) > 3.0f || std::fabs(lined.heading - engine::Mathf::PI / 2.0f) > 0.25f)
        Problem("the car came onto the wall's lane out of line");
    _wallHit = false;
    Intend(Just(Mode::Drift, -1));

    // The last values before the hit: the scorer clears the drift in the step of the hit.
    float pendingPoints = 0.0f, pendingCoins = 0.0f;
    int coinsBefore = SK_API::GetCoins();
    bool charging = false;
    auto crashed = [&] {
        if (_wallHit) return true;
        pendingPoints = _scorer->currentDriftPoints;
        pendingCoins = _scorer->currentDriftCoins;
        coinsBefore = SK_API::GetCoins();
        if (!charging && pendingPoints >= 5.0f && AimedAt(*wall)) {
            charging = true;
            Intend(Just(Mode::Charge));
        }
        return false;
    };
    co_await Until(crashed, 16.0f);
    if (!_wallHit) {
        Problem(charging ? "the charge never reached the wall" : "the drift never lined up on the wall");
    } else if (pendingPoints <= 0.0f) {
        Problem("the car hit the wall with no points pending");
    } else if (_scorer->currentDriftPoints == 0.0f) {
        report->crashed = true;
        report->crashClearedPoints = pendingPoints;
        report->crashKeptCoins = _scorer->currentDriftCoins == pendingCoins && SK_API::GetCoins() == coinsBefore;
        Say(fmt::format("crashed into a wall: {} pending points lost, {} pending coins kept",
                        SK_Numbers::Cut(pendingPoints), SK_Numbers::Cut(pendingCoins)));
    } else {
        Problem("the wall hit left the pending points standing");
    }

    Intend(Just(Mode::Hold));
    auto stopped = [this] { return Reading().speedKmh < 1.0f; };
    co_await Until(stopped, 10.0f);
}

engine::Routine DriftPlayer::WaitForUploads() {
    auto idle = [] {
        const SK_GameplayManager* manager = SK_GameplayManager::Instance();
        return !manager || !manager->leaderboardUploadInFlight();
    };
    co_await WaitForService(idle);
}

engine::Routine DriftPlayer::PauseAndResume() {
    if (!RaceOn()) co_return;
    if (!ui::UiDriver::Click(kPauseButton)) {
        Problem("the HUD's pause button could not be pressed");
        co_return;
    }
    Say("paused");
    co_await WaitForUploads();
    if (!ui::UiDriver::Click(kResumeButton)) {
        Problem("the HUD's resume button could not be pressed");
        co_return;
    }
    Say("resumed");
    co_await WaitForUploads();
    report->pausedAndResumed = true;
}

} // namespace

std::shared_ptr<AutoplayReport> StartDriftScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<DriftPlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
