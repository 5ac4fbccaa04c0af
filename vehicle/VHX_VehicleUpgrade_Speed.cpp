#include "vehicle/VHX_VehicleUpgrade_Speed.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

float VHX_VehicleUpgrade_Speed::RatioFor(float stockRatio, float efficiency, int level) {
    const float e = engine::Mathf::Clamp01(efficiency - 1.0f);
    const float t = LevelShare(level);
    const float target = stockRatio + e * (0.6f * stockRatio - stockRatio);
    return stockRatio + t * (target - stockRatio);
}

bool VHX_VehicleUpgrade_Speed::CanApply() {
    if (carController()) return true;
    engine::Log::Error(kNoDifferential);
    return false;
}

float VHX_VehicleUpgrade_Speed::StockRatio() const {
    if (defRatio > 0.0f) return defRatio;
    const carkit::CarController* car = carController();
    return car ? car->differential.finalDriveRatio : 0.0f;
}

void VHX_VehicleUpgrade_Speed::UpdateStats() {
    carkit::CarController* car = carController();
    // The car's differential lives in its controller.
    if (!car) {
        engine::Log::Error(kNoDifferential);
        SetEnabled(false);
        return;
    }
    carkit::Differential& differential = car->differential;
    if (defRatio <= 0.0f) defRatio = differential.finalDriveRatio;
    differential.finalDriveRatio = RatioFor(defRatio, efficiency, Level());
    // The limiter and the air, not the gearing, hold a car's top speed. Both give way in
    // proportion: the limit rises by k = stock ratio / ratio and the drag falls by k³, so the
    // lower drive force still balances the drag k times faster.
    if (defMaxSpeed <= 0.0f) defMaxSpeed = car->maxSpeed;
    if (defDrag < 0.0f) defDrag = car->dragCoefficient;
    car->maxSpeed = MaxSpeedFor(defMaxSpeed, defRatio, differential.finalDriveRatio);
    car->dragCoefficient = DragFor(defDrag, defRatio, differential.finalDriveRatio);
}

float VHX_VehicleUpgrade_Speed::DragFor(float stockDrag, float stockRatio, float ratio) {
    if (!(ratio > 0.0f) || !(stockRatio > 0.0f)) return stockDrag;
    const float share = ratio / stockRatio;
    return stockDrag * share * share * share;
}

float VHX_VehicleUpgrade_Speed::MaxSpeedFor(float stockMaxSpeed, float stockRatio, float ratio) {
    if (!(ratio > 0.0f) || !(stockRatio > 0.0f)) return stockMaxSpeed;
    return stockMaxSpeed * stockRatio / ratio;
}

void VHX_VehicleUpgrade_Speed::Restore() {
    carkit::CarController* car = carController();
    if (!car) return;
    SetLevel(0);
    if (defRatio <= 0.0f) defRatio = car->differential.finalDriveRatio;
    car->differential.finalDriveRatio = defRatio;
    if (defMaxSpeed > 0.0f) car->maxSpeed = defMaxSpeed;
    if (defDrag >= 0.0f) car->dragCoefficient = defDrag;
}
