/*
 * Each frame compares the car's heading with this object's and eases the chase camera's rotation
 * damping towards 0.5 above the threshold angle, or towards 0 otherwise. The camera is looked up
 * once at the start; the car comes from the camera and is asked for again while missing.
 */
#include "core/CameraController.h"

#include "platform/engine/GameObject.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Orvanta {
namespace {

// A nearly vertical vector has no heading, so it gives zero instead of a direction blown up from
// rounding noise; FlatAngle tests for that zero.
engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0.0f;
    return v.magnitude() <= 0.00001f ? engine::Vector3::zero() : v.normalized();
}

} // namespace

float CameraController::FlatAngle(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 fa = Flat(a), fb = Flat(b);
    if (fa == engine::Vector3::zero() || fb == engine::Vector3::zero()) return 0.0f;
    return engine::Vector3::Angle(fa, fb);
}

void CameraController::OnStarted() {
    _vhxCamera = GetComponent<carkit::VehicleCamera>();
    if (carkit::VehicleCamera* camera = _vhxCamera.Get()) _vhxCarController = camera->targetCar();
}

void CameraController::OnFrame() {
    carkit::VehicleCamera* camera = _vhxCamera.Get();
    if (!camera) return;
    const carkit::CarController* car = _vhxCarController.Get();
    if (!car) {
        _vhxCarController = camera->targetCar();
        return;
    }
    const float angle = FlatAngle(car->transform().forward(), transform().forward());
    _targetDamping = angle > _rotationDampingSlidingAngleThreshold ? 0.5f : 0.0f;
    camera->tiltMultiplier = _enableTiltAnimation ? 1.0f : 0.0f;
    // Covers a fraction of the remaining gap each frame: at 0.02 s and speed 5 that is a tenth, so
    // 0 moves to 0.05 on the way to 0.5.
    _currentDamping = engine::Mathf::Clamp01(engine::Mathf::Lerp(
        _currentDamping, _targetDamping, engine::Time::deltaTime() * _dampingLerpSpeed));
    camera->rotationDamping = _currentDamping;
}

} // namespace Orvanta
