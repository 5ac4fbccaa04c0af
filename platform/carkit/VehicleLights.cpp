#include "platform/carkit/VehicleLights.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <cmath>

namespace carkit {
namespace {
const VehicleSettings& SettingsOrDefault() {
    static const VehicleSettings fallback;
    const VehicleSettings* s = VehicleSettings::Instance();
    return s ? *s : fallback;
}
} // namespace

std::vector<VehicleLight*> VehicleLights::lights() const { return gameObject().GetComponentsInChildren<VehicleLight>(true); }

bool VehicleLights::brakeLightsOn() const {
    const CarController* car = carController();
    return car && (car->brakeInput() > 0.1f || !car->canControl);
}

bool VehicleLights::IndicatorPhaseOn() const {
    const float half = SettingsOrDefault().indicatorBlinkSeconds;
    if (!(half > 0.0f)) return true;
    return static_cast<long long>(std::floor(engine::Time::timeAsDouble() / half)) % 2 == 0;
}

float VehicleLights::TargetIntensity(const VehicleLight& light) const {
    const VehicleSettings& s = SettingsOrDefault();
    const bool blink = IndicatorPhaseOn();
    switch (light.lightType) {
    case LightType::LowBeam:
        return lowBeamHeadLightsOn || highBeamHeadLightsOn ? s.lowBeamIntensity : 0.0f;
    case LightType::HighBeam:
        return highBeamHeadLightsOn ? s.highBeamIntensity : 0.0f;
    case LightType::Brake:
        return brakeLightsOn() ? s.brakeLightIntensity : (lowBeamHeadLightsOn ? s.tailLightIntensity : 0.0f);
    case LightType::IndicatorLeft:
        return (indicatorsLeft || indicatorsAll) && blink ? s.indicatorIntensity : 0.0f;
    case LightType::IndicatorRight:
        return (indicatorsRight || indicatorsAll) && blink ? s.indicatorIntensity : 0.0f;
    case LightType::Reverse: {
        const CarController* car = carController();
        return car && car->direction() < 0 ? s.brakeLightIntensity : 0.0f;
    }
    }
    return 0.0f;
}

void VehicleLights::OnFrame() {
    const float response = SettingsOrDefault().lightResponse;
    const float dt = engine::Time::deltaTime();
    if (!_lampsCollected) {
        _lamps.clear();
        for (VehicleLight* lamp : lights()) _lamps.emplace_back(lamp);
        _lampsCollected = true;
    }
    for (const engine::Ref<VehicleLight>& lamp : _lamps) {
        VehicleLight* light = lamp.Get();
        // Gone, or broken off the car: no longer one of its lamps.
        if (!light || !light->transform().IsChildOf(transform())) continue;
        // Indicators blink hard; the rest fade.
        const bool indicator = light->lightType == LightType::IndicatorLeft || light->lightType == LightType::IndicatorRight;
        if (indicator) light->SetIntensity(light->broken() ? 0.0f : TargetIntensity(*light));
        else light->Follow(TargetIntensity(*light), response, dt);
        if (light->lightType == LightType::LowBeam || light->lightType == LightType::HighBeam) light->color = headlightColor;
    }
}

} // namespace carkit
