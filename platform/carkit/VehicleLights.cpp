/*
 * Works out a target intensity for each kind of lamp from the switches, the car and the settings,
 * and drives the lamps to it every frame. OnFrame collects the lamps when the list is marked
 * stale, computes one table indexed by LightType, then applies it lamp by lamp. TargetIntensity
 * answers from the same table without touching a lamp.
 */
#include "platform/carkit/VehicleLights.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <cmath>
#include <cstddef>

namespace carkit {
namespace {
const VehicleSettings& SettingsOrDefault() {
    // The member defaults stand in while no settings are shared, so callers need no null check.
    static const VehicleSettings fallback;
    const VehicleSettings* s = VehicleSettings::Instance();
    return s ? *s : fallback;
}
} // namespace

std::vector<VehicleLight*> VehicleLights::lights() const { return gameObject().GetComponentsInChildren<VehicleLight>(true); }

bool VehicleLights::brakeLightsOn() const {
    const CarController* car = carController();
    // A car that cannot be controlled shows its brake lights whatever the pedal does.
    return car && (car->brakeInput() > 0.1f || !car->canControl);
}

bool VehicleLights::IndicatorPhaseOn() const { return IndicatorPhaseOn(SettingsOrDefault()); }

bool VehicleLights::IndicatorPhaseOn(const VehicleSettings& s) const {
    const float half = s.indicatorBlinkSeconds;
    // Written as a negation so that NaN is caught too: an unusable period leaves the indicators
    // steadily lit instead of dividing by it.
    if (!(half > 0.0f)) return true;
    // Counts half periods on the shared clock and lights the even ones: at 0.5 s, time 1.3 gives
    // floor(2.6) = 2, lit, and time 1.7 gives floor(3.4) = 3, dark.
    return static_cast<long long>(std::floor(engine::Time::timeAsDouble() / half)) % 2 == 0;
}

std::array<float, 6> VehicleLights::Targets(const VehicleSettings& s) const {
    const bool blink = IndicatorPhaseOn(s);
    const CarController* car = carController();
    std::array<float, 6> to{};
    // High beams light the low beam lamps as well, even with the low beam switch off.
    to[static_cast<std::size_t>(LightType::LowBeam)] = lowBeamHeadLightsOn || highBeamHeadLightsOn ? s.lowBeamIntensity : 0.0f;
    to[static_cast<std::size_t>(LightType::HighBeam)] = highBeamHeadLightsOn ? s.highBeamIntensity : 0.0f;
    to[static_cast<std::size_t>(LightType::Brake)] =
        brakeLightsOn() ? s.brakeLightIntensity : (lowBeamHeadLightsOn ? s.tailLightIntensity : 0.0f);
    to[static_cast<std::size_t>(LightType::IndicatorLeft)] = (indicatorsLeft || indicatorsAll) && blink ? s.indicatorIntensity : 0.0f;
    to[static_cast<std::size_t>(LightType::IndicatorRight)] = (indicatorsRight || indicatorsAll) && blink ? s.indicatorIntensity : 0.0f;
    to[static_cast<std::size_t>(LightType::Reverse)] = car && car->direction() < 0 ? s.brakeLightIntensity : 0.0f;
    return to;
}

namespace {
float TargetOf(const std::array<float, 6>& targets, LightType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < targets.size() ? targets[index] : 0.0f;
}
} // namespace

float VehicleLights::TargetIntensity(const VehicleLight& light) const {
    return TargetOf(Targets(SettingsOrDefault()), light.lightType);
}

void VehicleLights::OnFrame() {
    // The settings and the switches are read once a frame, not once a lamp.
    const VehicleSettings& settings = SettingsOrDefault();
    const float response = settings.lightResponse;
    const float dt = engine::Time::deltaTime();
    if (!_lampsCollected) {
        _lamps.clear();
        for (VehicleLight* lamp : lights()) _lamps.emplace_back(lamp);
        _lampsCollected = true;
    }
    if (_lamps.empty()) return;
    const std::array<float, 6> targets = Targets(settings);
    const engine::Transform& self = transform();
    for (const engine::Ref<VehicleLight>& lamp : _lamps) {
        // A skipped lamp keeps its list entry and its last intensity, so it is followed again if
        // it comes back under this object.
        VehicleLight* light = lamp.Get();
        // Gone, or broken off the car: no longer one of its lamps.
        if (!light || !light->transform().IsChildOf(self)) continue;
        // Indicators blink hard; the rest fade.
        const bool indicator = light->lightType == LightType::IndicatorLeft || light->lightType == LightType::IndicatorRight;
        const float target = TargetOf(targets, light->lightType);
        // SetIntensity does not look at breakage as Follow does, so a broken indicator has to be
        // held dark here.
        if (indicator) light->SetIntensity(light->broken() ? 0.0f : target);
        else light->Follow(target, response, dt);
        if (light->lightType == LightType::LowBeam || light->lightType == LightType::HighBeam) light->color = headlightColor;
    }
}

} // namespace carkit
