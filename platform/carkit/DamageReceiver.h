#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Collision.h"

namespace carkit {

// The car's damage part (on a direct child of the car root). The car controller hands it every
// collision after raising its own collision event, whether the part is enabled or not; the part
// decides what to take.
class DamageReceiver : public VehicleComponent {
public:
    virtual void OnCollision(const engine::Collision& collision) = 0;
    // Asks for the car to be put back into its undamaged shape (a garage, a repair zone).
    virtual void RequestRepair() = 0;
};

} // namespace carkit
