#pragma once
#include "core/LocalDamageVisuals.h"
#include "platform/engine/Ref.h"
#include "vehicle/VHX_DamageCollisionListener.h"

namespace Orvanta {

// On every player car: a hard enough hit from the front shows cracks on the HUD (and vibrates).
// The car's damage component hands it every collision it accepts.
class CarCrashDetector final : public VHX_DamageCollisionListener {
public:
    static constexpr float kFrontDot = 0.7f;  // cosine: within about 45° of straight ahead

    float minCollisionForce = 5.0f;   // m/s relative speed: ignored below; the bottom of the scale
    float maxCollisionForce = 100.0f; // m/s: full damage at or above
    float maxDamage = 100.0f;
    engine::Ref<LocalDamageVisuals> localDamageVisuals;

    void OnCollision(const engine::Collision& collision) override;
    // maxDamage × where the force lies between the two bounds (0 when they are equal).
    float DamageFor(float force) const;

protected:
    void OnStarted() override;
};

} // namespace Orvanta
