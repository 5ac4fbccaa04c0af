/*
 * Keeps the stored level within 0..kMaxLevel and turns a level into a fraction, so level 3 gives
 * 0.6.
 */
#include "platform/carkit/UpgradeComponent.h"

#include <algorithm>

namespace carkit {

bool UpgradeComponent::SetLevel(int level) {
    if (level < 0 || level > kMaxLevel) return false;
    _level = level;
    return true;
}

float UpgradeComponent::LevelShare(int level) {
    return std::clamp(static_cast<float>(level) / static_cast<float>(kMaxLevel), 0.0f, 1.0f);
}

} // namespace carkit
