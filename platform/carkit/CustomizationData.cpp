/*
 * Checks the numbers and colours of a car's tuning data against fixed limits. Two tables pair each
 * member's name with a pointer to it, and both public methods walk the same tables: Check reports
 * the first bad member, while DropOutOfRange repairs each bad one and lists it. The switches are
 * in neither table, as both values of a bool are valid.
 */
#include "platform/carkit/CustomizationData.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace carkit {

namespace {

// Limits of what a wheel and its suspension can take; beyond them the simulation blows up.
struct Range {
    std::string_view name;
    // A pointer to member rather than an address, so one constexpr table serves any object,
    // including the fallback.
    float CustomizationData::*member;
    float lo, hi;
};
// A new numeric member needs a row here, otherwise Check and DropOutOfRange both pass it over.
constexpr Range kRanges[] = {
    {"suspensionDistanceFront", &CustomizationData::suspensionDistanceFront, 0.0f, 2.0f},
    {"suspensionDistanceRear", &CustomizationData::suspensionDistanceRear, 0.0f, 2.0f},
    {"suspensionSpringForceFront", &CustomizationData::suspensionSpringForceFront, 0.0f, 1e7f},
    {"suspensionSpringForceRear", &CustomizationData::suspensionSpringForceRear, 0.0f, 1e7f},
    {"suspensionDamperFront", &CustomizationData::suspensionDamperFront, 0.0f, 1e6f},
    {"suspensionDamperRear", &CustomizationData::suspensionDamperRear, 0.0f, 1e6f},
    {"suspensionTargetFront", &CustomizationData::suspensionTargetFront, 0.0f, 1.0f},
    {"suspensionTargetRear", &CustomizationData::suspensionTargetRear, 0.0f, 1.0f},
    {"cambersFront", &CustomizationData::cambersFront, -45.0f, 45.0f},
    {"cambersRear", &CustomizationData::cambersRear, -45.0f, 45.0f},
    {"gearShiftingThreshold", &CustomizationData::gearShiftingThreshold, 0.0f, 1.0f},
    {"clutchThreshold", &CustomizationData::clutchThreshold, 0.0f, 1.0f},
};
struct ColorMember {
    std::string_view name;
    engine::Color CustomizationData::*member;
};
constexpr ColorMember kColors[] = {{"headlightColor", &CustomizationData::headlightColor},
                                   {"wheelSmokeColor", &CustomizationData::wheelSmokeColor}};

// Both limits are themselves allowed.
bool InRange(const Range& r, float value) { return std::isfinite(value) && value >= r.lo && value <= r.hi; }
std::string RangeError(const Range& r, float value) {
    return fmt::format("{} is {} (allowed {} to {})", r.name, value, r.lo, r.hi);
}

} // namespace

std::string CustomizationData::Check() const {
    for (const Range& r : kRanges) {
        if (!InRange(r, this->*r.member)) return RangeError(r, this->*r.member);
    }
    for (const ColorMember& c : kColors) {
        if (!(this->*c.member).IsFinite()) return fmt::format("{} is not finite", c.name);
    }
    return {};
}

// The fallback's values are copied without a check of their own, so the result passes Check only
// if the fallback does in those members.
std::vector<std::string> CustomizationData::DropOutOfRange(const CustomizationData& fallback) {
    std::vector<std::string> dropped;
    for (const Range& r : kRanges) {
        if (InRange(r, this->*r.member)) continue;
        // Must run before the assignment below, since the message quotes the refused value: a
        // clutchThreshold of 1.5 is reported as 1.5, then replaced.
        dropped.push_back(fmt::format("{} ({})", r.name, RangeError(r, this->*r.member)));
        this->*r.member = fallback.*r.member;
    }
    for (const ColorMember& c : kColors) {
        if ((this->*c.member).IsFinite()) continue;
        dropped.push_back(fmt::format("{} (not finite)", c.name));
        this->*c.member = fallback.*c.member;
    }
    return dropped;
}

} // namespace carkit
