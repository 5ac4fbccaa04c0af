#pragma once
#include "platform/carkit/UpgradeComponent.h"

// The speed upgrade: lowers the car's final drive ratio with the level, so the car reaches a
// higher top speed in its top gear. Level 5 gives the stock ratio × (1 − 0.4 × clamp01(efficiency
// − 1)), 0.92 with the default efficiency 1.2; the levels between are evenly spaced.
class VHX_VehicleUpgrade_Speed final : public carkit::UpgradeComponent {
public:
    static constexpr const char* kNoDifferential =
        "Differential couldn't found in the vehicle. VHX_VehicleUpgrade_Speed needs it to upgrade the speed level";

    // The car's stock final drive ratio; at most 0 means: take it from the differential on first
    // use (so later runs reuse the stock ratio and applying again changes nothing).
    float defRatio = -1.0f;

    carkit::UpgradeKind kind() const override { return carkit::UpgradeKind::Speed; }
    int SpeedLevel() const { return Level(); }
    // Stores only levels 0..5.
    bool SetSpeedLevel(int level) { return SetLevel(level); }

    // Both apply the level to the differential.
    void Initialize() override { UpdateStats(); }
    void UpdateStats() override;
    // Level 0 and the stock ratio; nothing without a differential.
    void Restore() override;
    bool CanApply() override;

    // The stock ratio for the garage's bars: defRatio once taken (or set up), else the
    // differential's ratio now; 0 without a differential.
    float StockRatio() const;

    // The final drive ratio a level gives.
    static float RatioFor(float stockRatio, float efficiency, int level);
};
