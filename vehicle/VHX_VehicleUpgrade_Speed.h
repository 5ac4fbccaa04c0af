#pragma once
#include "platform/carkit/UpgradeComponent.h"

// The speed upgrade: lowers the car's final drive ratio with the level, so the car reaches a
// higher top speed in its top gear. Level 5 gives the stock ratio × (1 − 0.4 × clamp01(efficiency
// − 1)), 0.92 with the default efficiency 1.2; the levels between are evenly spaced. The car's
// speed limiter rises in the same proportion k (stock ratio / ratio, 1.087 at level 5) and its
// drag falls by k³, so the car really reaches the higher limit.
class VHX_VehicleUpgrade_Speed final : public carkit::UpgradeComponent {
public:
    static constexpr const char* kNoDifferential =
        "Differential couldn't found in the vehicle. VHX_VehicleUpgrade_Speed needs it to upgrade the speed level";

    // The car's stock final drive ratio; at most 0 means: take it from the differential on first
    // use (so later runs reuse the stock ratio and applying again changes nothing).
    float defRatio = -1.0f;
    // The car's stock speed limit, km/h; at most 0: taken from the car on first use.
    float defMaxSpeed = -1.0f;
    // The car's stock drag coefficient, N per (m/s)²; below 0: taken from the car on first use.
    float defDrag = -1.0f;

    carkit::UpgradeKind kind() const override { return carkit::UpgradeKind::Speed; }
    int SpeedLevel() const { return Level(); }
    // Stores only levels 0..5.
    bool SetSpeedLevel(int level) { return SetLevel(level); }

    // Both apply the level to the differential.
    void Initialize() override { UpdateStats(); }
    void UpdateStats() override;
    // Level 0, the stock ratio, speed limit and drag; nothing without a differential.
    void Restore() override;
    bool CanApply() override;

    // The stock ratio for the garage's bars: defRatio once taken (or set up), else the
    // differential's ratio now; 0 without a differential.
    float StockRatio() const;

    // The final drive ratio a level gives.
    static float RatioFor(float stockRatio, float efficiency, int level);
    // The speed limit, km/h, with a final drive ratio of `ratio` in place of the stock one.
    static float MaxSpeedFor(float stockMaxSpeed, float stockRatio, float ratio);
    // The drag coefficient with `ratio` in place of the stock ratio.
    static float DragFor(float stockDrag, float stockRatio, float ratio);
};
