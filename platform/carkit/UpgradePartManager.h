#pragma once
#include "platform/carkit/PartManager.h"

namespace carkit {

enum class UpgradeKind { Engine = 0, Handling = 1, Brake = 2, Speed = 3 };

// What the customizer needs of the upgrade manager (engine, handling, brake and speed levels 0..5).
// The package's upgrade manager derives from this.
class UpgradePartManager : public PartManager {
public:
    // The level of that kind's own upgrade component; -1 when the car has none. Never creates one.
    virtual int LevelOrMissing(UpgradeKind kind) const = 0;
    // Applies a level without refreshing or saving the loadout (remote copies). False, changing
    // nothing, when the component is missing or the level is outside 0..5.
    virtual bool UpgradeWithoutSave(UpgradeKind kind, int level) = 0;

    // The four levels, 0 for a missing component.
    void CopyTo(CustomizationLoadout& loadout) const override;
};

} // namespace carkit
