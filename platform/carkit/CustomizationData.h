#pragma once
#include "platform/engine/Color.h"
#include "platform/json/Fields.h"

#include <string>
#include <vector>

namespace carkit {

// The tuning part of a car's loadout: suspension, cambers, thresholds, driver aids and the headlight
// and wheel-smoke colours. The customization manager and the loadout share one such object.
// `initialized` tells whether it holds the car's own values; the numbers below stand only until a
// car's first initialisation fills them from the car.
struct CustomizationData {
    bool initialized = false;
    float suspensionDistanceFront = 0.2f;      // m of travel
    float suspensionDistanceRear = 0.2f;
    float suspensionSpringForceFront = 55000.0f; // N/m
    float suspensionSpringForceRear = 55000.0f;
    float suspensionDamperFront = 3500.0f;     // N·s/m
    float suspensionDamperRear = 3500.0f;
    float suspensionTargetFront = 0.5f;        // rest point of the travel, 0..1
    float suspensionTargetRear = 0.5f;
    float cambersFront = 0.0f;                 // degrees
    float cambersRear = 0.0f;
    float gearShiftingThreshold = 0.8f;        // of the red line: automatic shift up above it
    float clutchThreshold = 0.1f;
    bool counterSteering = true;
    bool steeringLimiter = true;
    bool ABS = false;
    bool ESP = false;
    bool TCS = false;
    bool SH = false;                           // steering helper
    bool NOS = false;
    bool revLimiter = false;
    bool automaticTransmission = false;
    engine::Color headlightColor{1, 1, 1, 1};
    engine::Color wheelSmokeColor{1, 1, 1, 1};

    // Empty when every number is finite and within what the car can take; else what is wrong.
    std::string Check() const;
    // Puts `fallback`'s value in every member Check would refuse; returns those members with why.
    std::vector<std::string> DropOutOfRange(const CustomizationData& fallback);

    bool operator==(const CustomizationData&) const = default;
};

} // namespace carkit

template <>
struct json::Fields<carkit::CustomizationData> {
    using D = carkit::CustomizationData;
    static constexpr auto value = json::fields(
        json::field("initialized", &D::initialized),
        json::field("suspensionDistanceFront", &D::suspensionDistanceFront),
        json::field("suspensionDistanceRear", &D::suspensionDistanceRear),
        json::field("suspensionSpringForceFront", &D::suspensionSpringForceFront),
        json::field("suspensionSpringForceRear", &D::suspensionSpringForceRear),
        json::field("suspensionDamperFront", &D::suspensionDamperFront),
        json::field("suspensionDamperRear", &D::suspensionDamperRear),
        json::field("suspensionTargetFront", &D::suspensionTargetFront),
        json::field("suspensionTargetRear", &D::suspensionTargetRear), json::field("cambersFront", &D::cambersFront),
        json::field("cambersRear", &D::cambersRear), json::field("gearShiftingThreshold", &D::gearShiftingThreshold),
        json::field("clutchThreshold", &D::clutchThreshold), json::field("counterSteering", &D::counterSteering),
        json::field("steeringLimiter", &D::steeringLimiter), json::field("ABS", &D::ABS), json::field("ESP", &D::ESP),
        json::field("TCS", &D::TCS), json::field("SH", &D::SH), json::field("NOS", &D::NOS),
        json::field("revLimiter", &D::revLimiter), json::field("automaticTransmission", &D::automaticTransmission),
        json::field("headlightColor", &D::headlightColor), json::field("wheelSmokeColor", &D::wheelSmokeColor));
};
