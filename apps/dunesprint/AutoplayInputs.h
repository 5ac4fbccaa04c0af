#pragma once
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace carkit {
class CarController;
}

namespace app {

// What the scripted player sees of its car.
struct CarReading {
    engine::Vector3 position;
    float heading = 0.0f;   // rad, 0 facing +z, growing towards +x
    float speedKmh = 0.0f;  // over the ground
    float slipAngle = 0.0f; // rad, the direction of travel against the nose, + when it is to the right
    float yawRate = 0.0f;   // rad/s, + turning right
};
CarReading ReadCar(const carkit::CarController& car);

// What the scripted player means to do with the car.
struct DriveIntent {
    enum class Mode {
        Hold,       // brakes on
        Cruise,     // towards `target` at `targetKmh`
        Drift,      // kick the rear out to `side` and hold the slide
        Straighten, // front wheels along the travel, easing off until the rear grips
        Charge,     // straight on along the travel at full throttle
    };
    Mode mode = Mode::Hold;
    engine::Vector3 target;
    float targetKmh = 0.0f;
    int side = 1; // +1 to the right, -1 to the left
};

// The car's input source while the scripted player drives: inputs are worked out every physics step
// from the intent and what the car does. A cruise steers towards its point (less lock the faster the
// car goes, slowly for a point well off the nose) and holds its speed with no power while the rear is
// loose. A drift is kicked off with a handbrake tap and full lock, then held with the car's own
// counter-steer help by steering and throttle worked on the slip angle and its rate (more throttle
// swings the rear out further); when the rear grips again at speed it is kicked once more.
class AutoplayInputs final : public carkit::VehicleInputProvider {
public:
    static constexpr int kKickSteps = 12;        // physics steps of handbrake and full lock at most (a tap)
    static constexpr float kKickAngle = 0.3f;    // rad of slip angle that ends the kick
    static constexpr float kDriftAngle = 0.55f;  // rad of slip angle to hold
    static constexpr float kDriftKmh = 45.0f;    // above this the angle held grows, by kAnglePerKmh a km/h
    static constexpr float kAnglePerKmh = 0.025f;
    static constexpr float kMinDriftKmh = 32.0f; // below this the throttle opens while the angle allows
    static constexpr float kStepSeconds = 0.02f; // the physics step the inputs are read at

    explicit AutoplayInputs(carkit::CarController& car);

    // A new intent; a drift begins with its kick. The same mode and side again only moves the target.
    void Intend(const DriveIntent& intent);

    carkit::VehicleInputs ReadInputs() override;

private:
    engine::Ref<carkit::CarController> _car;
    DriveIntent _intent;
    int _steps = 0; // physics steps since the mode (or the last kick) began
    bool _kicking = false;
    float _lastAngle = 0.0f; // rad, the drift angle at the last step
};

} // namespace app
