#pragma once
#include "platform/carkit/Gearbox.h"
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <vector>

// A car add-on that records a drive (inputs, gear, lights, pose and velocities every physics step)
// as a named clip in the package's record list, and replays a clip: the car is put at the clip's
// first pose, then driven by the recorded inputs, gear and lights with the recorded velocities forced,
// a sample a physics step. Only the first pose is replayed: the car follows the velocities from there.
class VHX_Recorder final : public carkit::VehicleComponent {
public:
    enum class RecorderMode { Neutral = 0, Play = 1, Record = 2 };

    struct VehicleInput {
        float throttleInput = 0.0f;
        float brakeInput = 0.0f;
        float steerInput = 0.0f;
        float handbrakeInput = 0.0f;
        float clutchInput = 0.0f;
        float nosInput = 0.0f;
        int direction = 1;
        int currentGear = 0;
        carkit::GearState gearState = carkit::GearState::Drive;
        bool NGear = false;
        bool lowBeamHeadLightsOn = false;
        bool highBeamHeadLightsOn = false;
        bool indicatorsLeft = false;
        bool indicatorsRight = false;
        bool indicatorsAll = false;

        VehicleInput() = default;
        VehicleInput(float gas, float brake, float steer, float handbrake, float clutch, float boost, int direction,
                     int currentGear, carkit::GearState gearState, bool NGear, bool lowBeam, bool highBeam, bool left,
                     bool right, bool all)
            : throttleInput(gas), brakeInput(brake), steerInput(steer), handbrakeInput(handbrake), clutchInput(clutch),
              nosInput(boost), direction(direction), currentGear(currentGear), gearState(gearState), NGear(NGear),
              lowBeamHeadLightsOn(lowBeam), highBeamHeadLightsOn(highBeam), indicatorsLeft(left),
              indicatorsRight(right), indicatorsAll(all) {}
    };
    struct VehicleTransform {
        engine::Vector3 position;     // world
        engine::Quaternion rotation;  // world
        VehicleTransform() = default;
        VehicleTransform(engine::Vector3 p, engine::Quaternion q) : position(p), rotation(q) {}
    };
    struct VehicleVelocity {
        engine::Vector3 velocity;         // m/s, world
        engine::Vector3 angularVelocity;  // rad/s, world
        VehicleVelocity() = default;
        VehicleVelocity(engine::Vector3 v, engine::Vector3 w) : velocity(v), angularVelocity(w) {}
    };
    struct RecordedClip {
        std::string recordName = "New Record";
        std::vector<VehicleInput> inputs;
        std::vector<VehicleTransform> transforms;
        std::vector<VehicleVelocity> rigids;
        RecordedClip() = default;
        RecordedClip(std::vector<VehicleInput> i, std::vector<VehicleTransform> t, std::vector<VehicleVelocity> r,
                     std::string name)
            : recordName(std::move(name)), inputs(std::move(i)), transforms(std::move(t)), rigids(std::move(r)) {}
    };

    // A recording this long (physics steps, an hour at 50 a second) is saved and ended by itself,
    // so one left running does not grow without end.
    static constexpr std::size_t kMaxSamples = 180000;

    std::shared_ptr<const RecordedClip> recorded;
    RecorderMode mode = RecorderMode::Neutral;

    // Starts a recording, or ends the running one and saves it.
    void Record();
    void SaveRecord();
    // Starts a replay of `recorded`, or ends the running one.
    void Play();
    void Play(std::shared_ptr<const RecordedClip> clip);
    // Ends a recording (unsaved) or a replay at once.
    void Stop();
    void Reload() override { mode = RecorderMode::Neutral; }

    // The input manager's record and replay buttons: only while the player may drive the car.
    void OnRecordInput();
    void OnReplayInput();

    std::size_t recordedSteps() const { return Inputs.size(); }

protected:
    void StartStep() override;
    void OnPhysicsStep() override;

private:
    void Overrides(bool on);
    engine::Routine Replay(std::shared_ptr<const RecordedClip> clip);
    engine::Routine Revel(std::shared_ptr<const RecordedClip> clip);

    std::vector<VehicleInput> Inputs;
    std::vector<VehicleTransform> Transforms;
    std::vector<VehicleVelocity> Rigidbodies;
};
