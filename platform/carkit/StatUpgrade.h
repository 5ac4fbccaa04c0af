#pragma once
#include "platform/carkit/UpgradeComponent.h"

namespace carkit {

class CarController;

// An upgrade that scales one value of the car: level L sets it to
//   stock × (1 + max(efficiency − 1, 0) × L / 5),
// so level 5 gives stock × efficiency (what the garage's full bar shows). The stock value is taken
// from the car on first use unless the car's set-up gives one.
class StatUpgrade : public UpgradeComponent {
public:
    // The car's stock value; at most 0 means: take it from the car on first use.
    float defaultValue = -1.0f;

    void UpdateStats() override;
    void Restore() override;
    bool CanApply() override;

    // The stock value for the garage's bars: the one taken (or set up), else the car's value now;
    // 0 without a car.
    float StockValue() const;

    // The value a level gives from a stock value.
    static float Upgraded(float stock, float efficiency, int level);

protected:
    // The value this upgrade changes on the car.
    virtual float& StatOf(CarController& car) const = 0;

private:
    CarController* CarOrLog();
};

// Engine torque: the engine's peak torque, N·m.
class EngineUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Engine; }

protected:
    float& StatOf(CarController& car) const override;
};

// Brake torque: the car's full-brake torque per wheel, N·m.
class BrakeUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Brake; }

protected:
    float& StatOf(CarController& car) const override;
};

// Handling: the strength of the traction helper that damps yaw the driver does not ask for.
class HandlingUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Handling; }

protected:
    float& StatOf(CarController& car) const override;
};

} // namespace carkit
