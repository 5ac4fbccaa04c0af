#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace carkit {
class CarController;
class VehicleCamera;
}

namespace Orvanta {

// Beside the chase camera: while the car slides far off the camera's heading, the camera turns after
// it more slowly (rotation damping eases to 0.5), and back to 0 when it grips again.
class CameraController final : public engine::Script {
public:
    float _rotationDampingSlidingAngleThreshold = 45.0f;  // degrees
    bool _enableTiltAnimation = false;
    float _dampingLerpSpeed = 5.0f;  // per second
    float _targetDamping = 0.0f;
    float _currentDamping = 0.0f;

    // Degrees between the two forwards seen from above (0 when either points straight up or down).
    static float FlatAngle(engine::Vector3 a, engine::Vector3 b);

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Ref<carkit::VehicleCamera> _vhxCamera;
    engine::Ref<carkit::CarController> _vhxCarController;
};

} // namespace Orvanta
