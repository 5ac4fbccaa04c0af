/*
 * Writes the car's current upgrade levels into a loadout, turning the -1 of a missing component
 * into 0, so no negative level is stored.
 */
#include "platform/carkit/UpgradePartManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace carkit {

void UpgradePartManager::CopyTo(CustomizationLoadout& loadout) const {
    loadout.engineLevel = std::max(LevelOrMissing(UpgradeKind::Engine), 0);
    loadout.handlingLevel = std::max(LevelOrMissing(UpgradeKind::Handling), 0);
    loadout.brakeLevel = std::max(LevelOrMissing(UpgradeKind::Brake), 0);
    loadout.speedLevel = std::max(LevelOrMissing(UpgradeKind::Speed), 0);
}

} // namespace carkit
