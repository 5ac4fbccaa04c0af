#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"

#include <array>
#include <vector>

namespace carkit {

class VehicleLight;
class VehicleSettings;

// The car's lights part (on a direct child of the car root): the beam and indicator switches, the
// brake lights that follow the brake pedal, and the lamps below it.
class VehicleLights final : public VehicleComponent {
public:
    bool lowBeamHeadLightsOn = false;
    bool highBeamHeadLightsOn = false;
    bool indicatorsLeft = false;
    bool indicatorsRight = false;
    bool indicatorsAll = false;   // hazard lights
    engine::Color headlightColor = engine::Color::white();

    // The lamps on this object or below it, inactive ones included (collected at each call).
    std::vector<VehicleLight*> lights() const;
    // The lamps are collected once and followed every frame; a lamp added later is found after this.
    void RefreshLights() { _lampsCollected = false; }
    // The brake pedal (or the held brakes) is down.
    bool brakeLightsOn() const;
    // Whether a blinking indicator is lit at this moment.
    bool IndicatorPhaseOn() const;
    // Where a lamp of this kind goes now, before breakage.
    float TargetIntensity(const VehicleLight& light) const;

protected:
    void OnFrame() override;

private:
    // Where each kind of lamp goes now, by LightType, from these settings.
    std::array<float, 6> Targets(const VehicleSettings& settings) const;
    bool IndicatorPhaseOn(const VehicleSettings& settings) const;

    std::vector<engine::Ref<VehicleLight>> _lamps;
    bool _lampsCollected = false;
};

} // namespace carkit
