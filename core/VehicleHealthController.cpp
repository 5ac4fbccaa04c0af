/*
 * Listens to car collisions, turns each impulse's magnitude into damage by dividing by
 * kImpulsePerDamage, adds it to a running total and logs both numbers.
 */
#include "core/VehicleHealthController.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace Orvanta {

void VehicleHealthController::OnStarted() {
    _collisionId = carkit::CarController::OnCarCollision.Subscribe([this](carkit::CarController&, const engine::Collision& c) {
        const float amount = c.impulse.magnitude() / kImpulsePerDamage;
        totalDamage += amount;
        engine::Log::Info(fmt::format("Damage Amount: {}", amount));
        engine::Log::Info(fmt::format("Total Damage Amount: {}", totalDamage));
    });
}

// The handler captures `this`, so it must not outlive the component.
void VehicleHealthController::OnDestroyed() { (void)carkit::CarController::OnCarCollision.Unsubscribe(_collisionId); }

} // namespace Orvanta
