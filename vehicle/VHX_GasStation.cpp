/*
 * Finds the car behind each touching collider and passes the refill rate to its tank, remembering
 * the car until the fixed time changes so that its other colliders add nothing.
 */
#include "vehicle/VHX_GasStation.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_FuelTank.h"

#include <algorithm>

void VHX_GasStation::OnTriggerStay(engine::Component& otherCollider) {
    carkit::CarController* car = otherCollider.gameObject().GetComponentInParent<carkit::CarController>();
    if (!car) return;
    const carkit::VehicleAddons* addons = car->addons();
    VHX_FuelTank* tank = addons ? addons->Get<VHX_FuelTank>() : nullptr;
    if (!tank || !car->FindPart<VHX_Damage>()) return;
    if (engine::Time::fixedTime() != _stepTime) {
        _stepTime = engine::Time::fixedTime();
        _refilled.clear();
    }
    // Without this check, three colliders inside would give the car three steps' worth of fuel.
    if (std::find(_refilled.begin(), _refilled.end(), car) != _refilled.end()) return;
    _refilled.push_back(car);
    tank->Refill(refillSpeed);
}
