/*
 * Sets one car value from its stock value and the upgrade's level, through the Read and Write of
 * each subclass. UpdateStats computes from the stored stock value rather than the car's current
 * one, so repeated runs do not compound. The stock value must therefore be taken before the first
 * write.
 */
#include "platform/carkit/StatUpgrade.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float StatUpgrade::Upgraded(float stock, float efficiency, int level) {
    // An efficiency below 1 or not finite adds nothing instead of lowering the value. Stock 400
    // with efficiency 1.2 gives 432 at level 2 and 480 at level 5.
    const float extra = std::isfinite(efficiency) ? std::max(efficiency - 1.0f, 0.0f) : 0.0f;
    return stock * (1.0f + extra * LevelShare(level));
}

CarController* StatUpgrade::CarOrLog() {
    CarController* car = carController();
    if (!car) engine::Log::Error("Car controller couldn't found above " + gameObject().name() + "; its upgrade does nothing");
    return car;
}

bool StatUpgrade::CanApply() { return CarOrLog() != nullptr; }

// Does not store what it reads, so asking for the bars does not fix the stock value early.
float StatUpgrade::StockValue() const {
    if (defaultValue > 0.0f) return defaultValue;
    const CarController* car = carController();
    return car ? Read(*car) : 0.0f;
}

void StatUpgrade::UpdateStats() {
    CarController* car = CarOrLog();
    if (!car) return;
    // The first run takes the stock value; later runs reuse it, so applying again changes nothing.
    if (defaultValue <= 0.0f) defaultValue = Read(*car);
    Write(*car, Upgraded(defaultValue, efficiency, Level()));
}

void StatUpgrade::Restore() {
    // Without a car this returns silently, and the level stays as it was.
    CarController* car = carController();
    if (!car) return;
    SetLevel(0);
    if (defaultValue <= 0.0f) defaultValue = Read(*car);
    Write(*car, defaultValue);
}

float EngineUpgrade::Read(const CarController& car) const { return car.carEngine.maxEngineTorque; }
void EngineUpgrade::Write(CarController& car, float value) { car.carEngine.maxEngineTorque = value; }

float BrakeUpgrade::Read(const CarController& car) const { return car.maxBrakeTorque; }
void BrakeUpgrade::Write(CarController& car, float value) { car.maxBrakeTorque = value; }

float HandlingUpgrade::SidewaysGripOf(const CarController& car) {
    const std::vector<WheelCollider*> wheels = car.AllWheels();
    if (wheels.empty()) return 0.0f;
    float sum = 0.0f;
    for (const WheelCollider* wheel : wheels) sum += wheel->sidewaysFriction.stiffness;
    return sum / static_cast<float>(wheels.size());
}

void HandlingUpgrade::Write(CarController& car, float value) {
    // Captured once, before the first scaling; a later capture would take scaled stiffnesses for
    // stock.
    if (_stock.empty()) {
        for (WheelCollider* wheel : car.AllWheels()) _stock.push_back({wheel, wheel->sidewaysFriction.stiffness});
    }
    const float stock = defaultValue > 0.0f ? defaultValue : Read(car);
    // Written as a negated comparison so that a NaN stock is rejected along with zero, which would
    // break the division below.
    if (!(stock > 0.0f) || !std::isfinite(value)) return;
    // With stock mean 1.0 and value 1.2, wheels at 1.1 and 0.9 go to 1.32 and 1.08.
    const float factor = value / stock;
    for (const StockWheel& s : _stock) {
        if (WheelCollider* wheel = s.wheel.Get()) wheel->sidewaysFriction.stiffness = s.sidewaysStiffness * factor;
    }
}

} // namespace carkit
