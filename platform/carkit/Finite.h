#pragma once
#include "platform/engine/Vector3.h"

namespace carkit {

// True when every value is finite: x - x is 0 for a finite x and NaN otherwise, so one comparison
// tests them all (the per-step code checks many values that are finite but for a fault).
template <typename... Floats>
inline bool AllFinite(Floats... v) {
    return ((v - v) + ...) == 0.0f;
}
inline bool AllFinite(engine::Vector3 a, engine::Vector3 b) { return AllFinite(a.x, a.y, a.z, b.x, b.y, b.z); }

} // namespace carkit
