#include "platform/carkit/StatUpgrade.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float StatUpgrade::Upgraded(float stock, float efficiency, int level) {
    const float extra = std::isfinite(efficiency) ? std::max(efficiency - 1.0f, 0.0f) : 0.0f;
    return stock * (1.0f + extra * LevelShare(level));
}

CarController* StatUpgrade::CarOrLog() {
    CarController* car = carController();
    if (!car) engine::Log::Error("Car controller couldn't found above " + gameObject().name() + "; its upgrade does nothing");
    return car;
}

bool StatUpgrade::CanApply() { return CarOrLog() != nullptr; }

float StatUpgrade::StockValue() const {
    if (defaultValue > 0.0f) return defaultValue;
    CarController* car = carController();
    return car ? StatOf(*car) : 0.0f;
}

void StatUpgrade::UpdateStats() {
    CarController* car = CarOrLog();
    if (!car) return;
    float& stat = StatOf(*car);
    // The first run takes the stock value; later runs reuse it, so applying again changes nothing.
    if (defaultValue <= 0.0f) defaultValue = stat;
    stat = Upgraded(defaultValue, efficiency, Level());
}

void StatUpgrade::Restore() {
    CarController* car = carController();
    if (!car) return;
    SetLevel(0);
    float& stat = StatOf(*car);
    if (defaultValue <= 0.0f) defaultValue = stat;
    stat = defaultValue;
}

float& EngineUpgrade::StatOf(CarController& car) const { return car.carEngine.maxEngineTorque; }

float& BrakeUpgrade::StatOf(CarController& car) const { return car.maxBrakeTorque; }

float& HandlingUpgrade::StatOf(CarController& car) const { return car.steeringHelperStrength; }

} // namespace carkit
