#include "platform/carkit/CustomizationData.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace carkit {

std::string CustomizationData::Check() const {
    // Limits of what a wheel and its suspension can take; beyond them the simulation blows up.
    struct Range {
        std::string_view name;
        float value, lo, hi;
    };
    const Range ranges[] = {
        {"suspensionDistanceFront", suspensionDistanceFront, 0.0f, 2.0f},
        {"suspensionDistanceRear", suspensionDistanceRear, 0.0f, 2.0f},
        {"suspensionSpringForceFront", suspensionSpringForceFront, 0.0f, 1e7f},
        {"suspensionSpringForceRear", suspensionSpringForceRear, 0.0f, 1e7f},
        {"suspensionDamperFront", suspensionDamperFront, 0.0f, 1e6f},
        {"suspensionDamperRear", suspensionDamperRear, 0.0f, 1e6f},
        {"suspensionTargetFront", suspensionTargetFront, 0.0f, 1.0f},
        {"suspensionTargetRear", suspensionTargetRear, 0.0f, 1.0f},
        {"cambersFront", cambersFront, -45.0f, 45.0f},
        {"cambersRear", cambersRear, -45.0f, 45.0f},
        {"gearShiftingThreshold", gearShiftingThreshold, 0.0f, 1.0f},
        {"clutchThreshold", clutchThreshold, 0.0f, 1.0f},
    };
    for (const Range& r : ranges) {
        if (!std::isfinite(r.value) || r.value < r.lo || r.value > r.hi)
            return fmt::format("{} is {} (allowed {} to {})", r.name, r.value, r.lo, r.hi);
    }
    for (const auto& [name, color] : {std::pair<std::string_view, const engine::Color&>{"headlightColor", headlightColor},
                                      {"wheelSmokeColor", wheelSmokeColor}}) {
        if (!color.IsFinite()) return fmt::format("{} is not finite", name);
    }
    return {};
}

} // namespace carkit
