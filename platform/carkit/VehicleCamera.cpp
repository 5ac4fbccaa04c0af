#include "platform/carkit/VehicleCamera.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"

namespace carkit {

void VehicleCamera::OnAfterFrame() {
    VehicleSceneManager* manager = VehicleSceneManager::Instance();
    const CarController* car = manager ? manager->activePlayerVehicle() : nullptr;
    if (!car) return;
    const engine::Transform& t = car->transform();
    engine::Vector3 back = t.forward();
    back.y = 0.0f;
    back = back.normalized();
    if (back == engine::Vector3{}) back = engine::Vector3::forward();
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
