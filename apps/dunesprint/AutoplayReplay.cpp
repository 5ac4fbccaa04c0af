// Scenario "replay": an offline race as the drift scenario starts it, whose first 20 s of driving
// (the run-up and the first drifts) the car's recorder takes down; the race is then restarted with
// the HUD's restart button and the clip replayed on the fresh car. The summary says how far the
// replayed car ends from where the recorded one was.
#include "apps/dunesprint/AutoplayDriver.h"
#include "apps/dunesprint/AutoplayInputs.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_PlayerManager.h"
#include "game/MainMenuScene.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiDriver.h"
#include "vehicle/VHX_Recorder.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace app {
namespace {

using engine::Vector3;

constexpr const char* kPauseButton = "HUD Canvas/GamePlayPanel/PauseButton";
constexpr const char* kRestartButton = "HUD Canvas/OptionsPanel/RestartButton";
constexpr const char* kQuitButton = "HUD Canvas/OptionsPanel/QuitButton";
constexpr const char* kPlayerName = "Dune Drifter";
constexpr float kRecordSeconds = 20.0f;
constexpr int kRecordSteps = 1000; // 20 s of 0.02 s physics steps

struct ReplayReport final : AutoplayReport {
    std::string car;
    std::string clip;
    int recordedSteps = 0;
    float recordedMetres = 0.0f; // from the first pose to the last, straight
    bool replayed = false;
    float replayError = -1.0f;   // m between the replay's end and the recording's; -1 without a replay

    json::Value Summary() const override {
        json::Value out = json::Value::object();
        out["car"] = car;
        out["clip"] = clip;
        out["recordedSteps"] = recordedSteps;
        out["recordedMetres"] = recordedMetres;
        out["replayed"] = replayed;
        out["replayError"] = replayError;
        out["problems"] = problems;
        return out;
    }
};

class ReplayPlayer final : public AutoplayDriver {
public:
    std::shared_ptr<ReplayReport> report = std::make_shared<ReplayReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;
    // The replay lets go of the car after a physics step; its pose is read before the next one moves it.
    void OnPhysicsStep() override {
        if (!_replaying || _replayEnd) return;
        const VHX_Recorder* recorder = _recorder.Get();
        const carkit::CarController* car = _car.Get();
        if (!recorder || !car || recorder->mode == VHX_Recorder::RecorderMode::Play) return;
        if (const physics::Rigidbody* body = car->rigidbody()) _replayEnd = body->position();
    }

private:
    // The player's car of the running race, with its recorder; false when there is none.
    bool TakeCar();
    engine::Routine Drive(float seconds);

    engine::Ref<carkit::CarController> _car;
    engine::Ref<VHX_Recorder> _recorder;
    std::shared_ptr<AutoplayInputs> _inputs;
    bool _replaying = false;
    std::optional<Vector3> _replayEnd;
};

bool ReplayPlayer::TakeCar() {
    const SK_GameplayManager* manager = SK_GameplayManager::Instance();
    _car = manager && manager->currentPlayerCar ? manager->currentPlayerCar->CarController() : nullptr;
    const carkit::VehicleAddons* addons = _car ? _car->addons() : nullptr;
    _recorder = addons ? addons->Get<VHX_Recorder>() : nullptr;
    return _car && _recorder;
}

// The drift race's opening: up to speed in the plaza, a drift to the right, straighten, one to the left.
engine::Routine ReplayPlayer::Drive(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f);
    auto intent = [](DriveIntent::Mode mode, int side, Vector3 target, float kmh) {
        DriveIntent i;
        i.mode = mode;
        i.side = side;
        i.target = target;
        i.targetKmh = kmh;
        return i;
    };
    for (int frame = 0; frame < frames && _car; ++frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        const CarReading r = ReadCar(*_car);
        const Vector3 ahead = r.position + Vector3{std::sin(r.heading), 0.0f, std::cos(r.heading)} * 60.0f;
        if (t < 5.0f)
            _inputs->Intend(intent(DriveIntent::Mode::Cruise, 1, ahead, 60.0f));
        else if (t < 9.0f)
            _inputs->Intend(intent(DriveIntent::Mode::Drift, 1, {}, 0.0f));
        else if (t < 11.0f)
            _inputs->Intend(intent(DriveIntent::Mode::Straighten, 1, {}, 0.0f));
        else if (t < 14.0f)
            _inputs->Intend(intent(DriveIntent::Mode::Cruise, 1, Vector3::zero(), 55.0f));
        else
            _inputs->Intend(intent(DriveIntent::Mode::Drift, -1, {}, 0.0f));
        co_await engine::NextFrame();
    }
}

engine::Routine ReplayPlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    if (!PassWelcomeScreen(kPlayerName) || !SelectFirstCar() || !ChooseOfflineFreeRide()) {
        GiveUp("could not choose an offline race through the menu");
        co_return;
    }
    co_await Wait(InStartPhase, "the frame phase");
    if (!ChooseLevel()) {
        GiveUp("could not choose the level");
        co_return;
    }
    co_await Wait(RaceWithPlayerCar, "the race to start with the player's car");
    if (!TakeCar()) {
        GiveUp("the player's car has no recorder");
        co_return;
    }
    report->car = _car->gameObject().name();
    _inputs = std::make_shared<AutoplayInputs>(*_car);
    _car->inputProvider = _inputs;

    // The record button, 20 s of the race, the record button again.
    _recorder->OnRecordInput();
    Say("recording");
    co_await Drive(kRecordSeconds);
    auto enough = [this] { return !_recorder || _recorder->recordedSteps() >= kRecordSteps; };
    co_await Wait(enough, "the recording's last step");
    if (!_recorder || !_car) {
        GiveUp("the car went away while recording");
        co_return;
    }
    _recorder->OnRecordInput();
    const std::shared_ptr<const VHX_Recorder::RecordedClip> clip = _recorder->recorded;
    const physics::Rigidbody* body = _car->rigidbody();
    if (!clip || clip->transforms.empty() || !body) {
        GiveUp("the recording saved no clip");
        co_return;
    }
    const Vector3 recordedEnd = body->position();
    report->clip = clip->recordName;
    report->recordedSteps = static_cast<int>(clip->inputs.size());
    report->recordedMetres = Vector3::Distance(clip->transforms.front().position, recordedEnd);
    Say(fmt::format("recorded {} steps as {}: {:.1f} m from where it began", report->recordedSteps, clip->recordName,
                    report->recordedMetres));

    // A fresh car: the race restarted from its options.
    _inputs->Intend(DriveIntent{});
    if (!ui::UiDriver::Click(kPauseButton) || !ui::UiDriver::Click(kRestartButton)) {
        GiveUp("the race could not be restarted with the HUD's buttons");
        co_return;
    }
    // The old car is gone with the old scene (a new one may well take its address).
    const engine::Ref<carkit::CarController> previous = _car;
    auto freshCar = [previous] {
        const SK_GameplayManager* manager = SK_GameplayManager::Instance();
        return !previous && manager && manager->raceStarted && manager->currentPlayerCar &&
               manager->currentPlayerCar->CarController();
    };
    co_await Wait(freshCar, "the restarted race's car");
    if (!TakeCar()) {
        GiveUp("the fresh car has no recorder");
        co_return;
    }
    co_await Wait(InStartPhase, "the frame phase");
    _replaying = true;
    _recorder->Play(clip);
    Say("replaying " + clip->recordName);
    auto done = [this] { return _replayEnd.has_value() || !_car; };
    co_await Wait(done, "the replay's end", kRecordSeconds + 10.0f);
    if (!_replayEnd) {
        GiveUp("the replay never ended");
        co_return;
    }
    report->replayed = true;
    report->replayError = Vector3::Distance(*_replayEnd, recordedEnd);
    Say(fmt::format("the replayed car ends {:.3f} m from the recorded one", report->replayError));

    if (ui::UiDriver::Click(kPauseButton) && ui::UiDriver::Click(kQuitButton)) {
        std::function<bool()> atMenu = AtMainMenu;
        co_await Wait(atMenu, "the main menu after leaving the race");
        Say("back in the main menu");
    } else {
        Problem("the race could not be left with the HUD's quit button");
    }
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartReplayScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<ReplayPlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
