#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace carkit {

class WheelCollider;
class WheelSlipEmitter;

// The car's particles part (on a direct child of the car root): every frame each wheel emits the
// particles of the ground it stands on while it slips more than the threshold, with its slip as
// the strength. A ground's particles are made from their template under the wheel the first time
// the wheel touches that ground, and kept; switching ground stops the old ones. Switched off, every
// wheel stops emitting.
class VehicleParticles final : public VehicleComponent {
public:
    // Template path of the particles for each ground material name.
    std::unordered_map<std::string, std::string> groundParticles;
    // For every ground the map does not name; empty: no particles there.
    std::string defaultGroundParticles;
    // Slip above which a wheel emits; at most 0 takes the package settings' wheel slip threshold.
    float slipThreshold = -1.0f;

    float SlipThreshold() const;
    // The particles a wheel emits now (or last emitted); null when none.
    engine::GameObject* CurrentParticles(const WheelCollider& wheel) const;
    // A wheel's slip as this part reads it: the larger of its forward and sideways slip.
    static float SlipOf(const WheelCollider& wheel);

protected:
    void OnFrame() override;
    void DisableStep() override;

private:
    struct Wheel {
        engine::Ref<WheelCollider> collider;
        std::string current;  // template path emitting now
        std::unordered_map<std::string, engine::Ref<engine::GameObject>> made;  // empty ref: could not be made
        const engine::Ref<engine::GameObject>* currentMade = nullptr;  // made's entry for current, once looked up
    };
    Wheel& SlotOf(WheelCollider& wheel);
    void EmitFrom(WheelCollider& wheel, float threshold);
    // The particles made for the slot's current ground, made now the first time; null for none.
    engine::GameObject* ParticlesFor(Wheel& slot);
    static WheelSlipEmitter* EmitterOn(engine::GameObject* particles);
    const std::string& PathFor(const std::string& material) const;

    std::vector<Wheel> _wheels;
};

} // namespace carkit
