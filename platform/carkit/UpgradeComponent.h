#pragma once
#include "platform/carkit/UpgradePartManager.h"
#include "platform/carkit/VehicleComponent.h"

namespace carkit {

// One performance upgrade of a car (engine, brake, handling or speed) at a level 0..5. The car's
// upgrade manager finds it on its object or below and drives it: Initialize takes the stock value
// from the car on first use and applies the level, UpdateStats applies a changed level, Restore
// goes back to level 0 and the stock value.
class UpgradeComponent : public VehicleComponent {
public:
    static constexpr int kMaxLevel = 5;

    // Strength of the upgrade: level 5 goes this far past the stock value; only the part above 1
    // counts.
    float efficiency = 1.2f;

    virtual UpgradeKind kind() const = 0;
    int Level() const { return _level; }
    // Stores only levels 0..5; false, keeping the level, for any other.
    bool SetLevel(int level);

    void Initialize() override { UpdateStats(); }
    virtual void UpdateStats() = 0;
    virtual void Restore() = 0;
    // Whether UpdateStats can reach what it changes (the car is there); logs why not.
    virtual bool CanApply() = 0;

    // The share of the full upgrade a level gives: level / 5, clamped to 0..1.
    static float LevelShare(int level);

private:
    int _level = 0;
};

} // namespace carkit
