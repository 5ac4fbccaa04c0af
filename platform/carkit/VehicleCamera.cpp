/*
 * Places the camera behind the active player car and turns it towards a point above the car. The
 * smoothed heading is carried from call to call in _heading; without a car, nothing moves.
 */
#include "platform/carkit/VehicleCamera.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Mathf.h"

namespace carkit {

CarController* VehicleCamera::targetCar() const {
    VehicleSceneManager* manager = VehicleSceneManager::Instance();
    return manager ? manager->activePlayerVehicle() : nullptr;
}

void VehicleCamera::OnAfterFrame() {
    const CarController* car = targetCar();
    if (!car) return;
    const engine::Transform& t = car->transform();
    engine::Vector3 ahead = t.forward();
    // Flattened so the car's pitch does not tilt the camera's path; a car pointing straight up or
    // down falls back to world forward.
    ahead.y = 0.0f;
    ahead = ahead.normalized();
    if (ahead == engine::Vector3{}) ahead = engine::Vector3::forward();
    // Damping keeps part of last frame's heading.
    const float keep = engine::Mathf::Clamp01(rotationDamping);
    engine::Vector3 back = _heading == engine::Vector3{} ? ahead : (_heading * keep + ahead * (1.0f - keep)).normalized();
    // Opposite headings blended at 0.5 cancel to zero, which gives no direction.
    if (back == engine::Vector3{} || !back.IsFinite()) back = ahead;
    _heading = back;
    // Flipped after _heading is stored, so reversing does not disturb the smoothing.
    if (autoReverse && car->speed() < -reverseSpeedKmh) back = back * -1.0f;
    engine::Vector3 at = t.position() - back * distance + engine::Vector3::up() * height;
    if (dynamicThirdPerson) {
        const engine::Vector3 side = engine::Vector3::Cross(engine::Vector3::up(), back).normalized();
        at = at - side * (car->steerInput() * swingMetres);
    }
    if (!at.IsFinite()) return;
    transform().SetPosition(at);
    transform().LookAt(t.position() + engine::Vector3::up() * lookHeight);
}

} // namespace carkit
