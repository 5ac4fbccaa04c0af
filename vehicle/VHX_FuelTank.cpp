/*
 * Tracks fuel against the level held at start-up, which counts as a full tank, and burns it in
 * OnFrame while the engine runs.
 */
#include "vehicle/VHX_FuelTank.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

void VHX_FuelTank::StartStep() { _fuelTankCapacityDefault = fuelTankCapacity; }

void VHX_FuelTank::Refill() { fuelTankCapacity = _fuelTankCapacityDefault; }

void VHX_FuelTank::Refill(float amountPerSecond) {
    // A NaN rate would pass through std::min and stay in the level.
    if (!std::isfinite(amountPerSecond)) return;
    fuelTankCapacity = std::min(fuelTankCapacity + amountPerSecond * engine::Time::deltaTime(), _fuelTankCapacityDefault);
}

void VHX_FuelTank::OnFrame() {
    // A tank set up empty reads as empty rather than dividing by zero.
    fuelTankFillAmount =
        _fuelTankCapacityDefault > 0.0f ? engine::Mathf::Clamp01(fuelTankCapacity / _fuelTankCapacityDefault) : 0.0f;

    carkit::CarController* car = carController();
    if (!car || !car->engineRunning()) return;
    currentFuelConsumption = car->engineRPM() * fuelConsumption * 0.05f * engine::Time::deltaTime();
    // At 3000 rpm and factor 20 this burns 0.03 units a second, so 60 units last about 2000
    // seconds.
    fuelTankCapacity -= currentFuelConsumption * 0.00001f;
    if (fuelTankCapacity < 0.0f) {
        fuelTankCapacity = 0.0f;
        if (stopEngine) car->KillEngine();
    }
}
