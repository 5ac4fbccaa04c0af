#pragma once
#include "platform/carkit/UpgradeComponent.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace carkit {

class CarController;
class WheelCollider;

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
    // The value this upgrade changes, as the car has it now, and putting a new one on the car.
    virtual float Read(const CarController& car) const = 0;
    virtual void Write(CarController& car, float value) = 0;

private:
    CarController* CarOrLog();
};

// Engine torque: the engine's peak torque, N·m.
class EngineUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Engine; }

protected:
    float Read(const CarController& car) const override;
    void Write(CarController& car, float value) override;
};

// Brake torque: the car's full-brake torque per wheel, N·m.
class BrakeUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Brake; }

protected:
    float Read(const CarController& car) const override;
    void Write(CarController& car, float value) override;
};

// Handling: the tyres' sideways grip, the mean sideways friction stiffness of the car's wheels.
// Every wheel keeps its own share: each is scaled from its stock stiffness by the same factor, so
// a car that grips more at the front still does. (The steering helper it could also strengthen is
// a driver aid the player switches, off on most cars.)
class HandlingUpgrade final : public StatUpgrade {
public:
    UpgradeKind kind() const override { return UpgradeKind::Handling; }

    // The car's sideways grip now: its wheels' mean sideways friction stiffness (0 without wheels).
    static float SidewaysGripOf(const CarController& car);

protected:
    float Read(const CarController& car) const override { return SidewaysGripOf(car); }
    void Write(CarController& car, float value) override;

private:
    struct StockWheel {
        engine::Ref<WheelCollider> wheel;
        float sidewaysStiffness = 1.0f;
    };
    std::vector<StockWheel> _stock; // taken at the first write
};

} // namespace carkit
