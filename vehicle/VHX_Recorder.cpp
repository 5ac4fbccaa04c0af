/*
 * While recording, physics steps append the car's inputs, pose and velocities to three parallel
 * buffers, and saving turns these into an immutable clip shared with the record list. A replay
 * runs two routines over one clip, one for inputs, gear and lights, the other for velocities.
 * `mode` ties them together: both check it on each pass and end once it is no longer Play, and the
 * first to end sets it to Neutral, which ends the other.
 */
#include "vehicle/VHX_Recorder.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "vehicle/VHX_Inputs.h"
#include "vehicle/VHX_Records.h"

#include <string>

void VHX_Recorder::StartStep() {
    Inputs.clear();
    Transforms.clear();
    Rigidbodies.clear();
}

// A toggle: the running recording leaves Record mode before it is saved, and a new one starts with
// empty buffers so that no earlier samples run into it.
void VHX_Recorder::Record() {
    if (mode == RecorderMode::Record) {
        mode = RecorderMode::Neutral;
        SaveRecord();
        return;
    }
    mode = RecorderMode::Record;
    Inputs.clear();
    Transforms.clear();
    Rigidbodies.clear();
}

void VHX_Recorder::SaveRecord() {
    engine::Log::Info("Record saved!");
    auto& list = VHX_Records::records();
    const carkit::CarController* car = carController();
    const std::string carName = car ? car->gameObject().name() : gameObject().name();
    // The buffers are copied, so recordedSteps() still counts them after the save. The name takes
    // the list size before this clip is added: the first clip is "0_" plus the car's name.
    auto clip = std::make_shared<const RecordedClip>(Inputs, Transforms, Rigidbodies,
                                                     std::to_string(list.size()) + "_" + carName);
    recorded = clip;
    list.push_back(std::move(clip));
}

void VHX_Recorder::Play(std::shared_ptr<const RecordedClip> clip) {
    if (!clip) return;
    recorded = std::move(clip);
    engine::Log::Info("Replaying record " + recorded->recordName);
    Play();
}

void VHX_Recorder::Play() {
    if (!recorded) return;
    // A toggle as well; the overrides follow the new mode at once, so ending a replay does not
    // wait for the routines to notice.
    mode = mode == RecorderMode::Play ? RecorderMode::Neutral : RecorderMode::Play;
    Overrides(mode == RecorderMode::Play);
    if (mode != RecorderMode::Play) return;
    // The routines hold the clip they replay, whatever becomes of `recorded` meanwhile.
    StartRoutine(Replay(recorded));
    if (!recorded->transforms.empty())
        if (carkit::CarController* car = carController())
            car->Teleport(recorded->transforms.front().position, recorded->transforms.front().rotation);
    StartRoutine(Revel(recorded));
}

// The overrides are released here; running routines see the changed mode when they next resume.
// Samples of a recording stay in the buffers, but no clip is made of them.
void VHX_Recorder::Stop() {
    mode = RecorderMode::Neutral;
    Overrides(false);
}

void VHX_Recorder::OnRecordInput() {
    if (const carkit::CarController* car = carController(); car && car->canControl) Record();
}

void VHX_Recorder::OnReplayInput() {
    if (const carkit::CarController* car = carController(); car && car->canControl) Play();
}

void VHX_Recorder::Overrides(bool on) {
    carkit::CarController* car = carController();
    if (!car) return;
    if (on) {
        // An override already in place is left alone, so the sample that Replay has set is not
        // replaced here.
        if (!car->overrideInputs()) car->OverrideInputs(car->inputs());
    } else {
        car->DisableOverrideInputs();
    }
    car->gearbox.overrideGear = on;
}

void VHX_Recorder::OnPhysicsStep() {
    if (mode == RecorderMode::Play) {
        // Renewed on each step, so the replay keeps control even if something else has released
        // the override.
        Overrides(true);
        return;
    }
    if (mode != RecorderMode::Record) return;
    const carkit::CarController* car = carController();
    if (!car) return;
    const carkit::VehicleInputs& in = car->inputs();
    Inputs.emplace_back(in.throttleInput, in.brakeInput, in.steerInput, in.handbrakeInput, in.clutchInput,
                        in.boostInput, car->direction(), car->currentGear(), car->gearbox.gearState, car->NGear(),
                        car->lowBeamHeadLightsOn(), car->highBeamHeadLightsOn(), car->indicatorsLeft(),
                        car->indicatorsRight(), car->indicatorsAll());
    const physics::Rigidbody* body = car->rigidbody();
    if (body) {
        Transforms.emplace_back(body->position(), body->rotation());
        Rigidbodies.emplace_back(body->velocity(), body->angularVelocity());
    } else {
        // Without a body the pose comes from the transform and a default velocity entry is added,
        // so the three buffers stay equally long and one index means the same step in each.
        Transforms.emplace_back(car->transform().position(), car->transform().rotation());
        Rigidbodies.emplace_back();
    }
    if (Inputs.size() >= kMaxSamples) {
        engine::Log::Warning("The recording reached its length limit and was saved");
        // In Record mode this call takes the saving branch and leaves the mode Neutral.
        Record();
    }
}

engine::Routine VHX_Recorder::Replay(std::shared_ptr<const RecordedClip> clip) {
    for (std::size_t i = 0;; ++i) {
        // The end of the clip and a change of mode share this exit; an empty clip leaves here on
        // the first pass, before a sample is read.
        if (i >= clip->inputs.size() || mode != RecorderMode::Play) {
            mode = RecorderMode::Neutral;
            Overrides(false);
            co_return;
        }
        Overrides(true);
        const VehicleInput& s = clip->inputs[i];
        carkit::CarController* car = carController();
        if (car) {
            const VHX_Inputs inputs(s.throttleInput, s.brakeInput, s.steerInput, s.handbrakeInput, s.clutchInput,
                                    s.nosInput, engine::Vector2{});
            car->OverrideInputs(inputs);
            car->gearbox.OverrideGear(s.currentGear, s.gearState);
            if (carkit::VehicleLights* lights = car->lights()) {
                lights->lowBeamHeadLightsOn = s.lowBeamHeadLightsOn;
                lights->highBeamHeadLightsOn = s.highBeamHeadLightsOn;
                lights->indicatorsLeft = s.indicatorsLeft;
                lights->indicatorsRight = s.indicatorsRight;
                lights->indicatorsAll = s.indicatorsAll;
            }
        }
        co_await engine::WaitForPhysicsStep();
    }
}

// Counts from 0 with one wait a pass, as Replay does, so velocity i is applied alongside input i.
engine::Routine VHX_Recorder::Revel(std::shared_ptr<const RecordedClip> clip) {
    for (std::size_t i = 0;; ++i) {
        if (i >= clip->rigids.size() || mode != RecorderMode::Play) {
            mode = RecorderMode::Neutral;
            Overrides(false);
            co_return;
        }
        if (carkit::CarController* car = carController())
            if (physics::Rigidbody* body = car->rigidbody()) {
                body->SetVelocity(clip->rigids[i].velocity);
                body->SetAngularVelocity(clip->rigids[i].angularVelocity);
            }
        co_await engine::WaitForPhysicsStep();
    }
}
