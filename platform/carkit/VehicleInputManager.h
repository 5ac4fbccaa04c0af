#pragma once
#include "platform/carkit/Gearbox.h"

namespace carkit {

// The package's input manager: what the player's controls ask of the active player car beyond
// driving it.
class VehicleInputManager {
public:
    // Selects D, N, R or P on the active player car when its gearbox is automatic with D/N/R/P;
    // false (and nothing changed) otherwise or without a player car.
    static bool SelectAutomaticGear(GearState state);
};

} // namespace carkit
