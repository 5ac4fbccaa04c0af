#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// Logs and sums the damage of every car's collisions (impulse / 7500), for tuning.
class VehicleHealthController final : public engine::Script {
public:
    static constexpr float kImpulsePerDamage = 7500.0f;  // newton-seconds
    float totalDamage = 0.0f;

protected:
    void OnStarted() override;
    void OnDestroyed() override;

private:
    int _collisionId = 0;
};

} // namespace Orvanta
