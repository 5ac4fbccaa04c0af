/*
 * Tracks a part's wear: at the defaults a hit of 60 leaves 40 of 100, which already counts as
 * loose.
 */
#include "platform/carkit/DetachablePart.h"

#include <algorithm>
#include <cmath>

namespace carkit {

void DetachablePart::OnCollision(float force) {
    if (!std::isfinite(force) || force <= 0.0f) return;
    _strength = std::max(_strength - force, 0.0f);
    if (_strength <= loosePoint) _loose = true;
}

void DetachablePart::OnRepair() {
    _strength = maxStrength;
    _loose = false;
}

} // namespace carkit
