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

std::string UpgradePartManager::CheckFits(const CustomizationLoadout& loadout) const {
    const int levels[] = {loadout.engineLevel, loadout.handlingLevel, loadout.brakeLevel, loadout.speedLevel};
    for (int level : levels) {
        if (!CustomizationLoadout::IsLevel(level))
            return fmt::format("upgrade level {} is outside 0 to {}", level, CustomizationLoadout::kMaxLevel);
    }
    return {};
}

} // namespace carkit
