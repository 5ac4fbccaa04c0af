#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"

#include <vector>

// A police car's red and blue flashing lights with their lens flares. While the siren is on, red
// flashes in even seconds and blue in odd seconds of game time, each lit one twentieth of a second
// out of three.
class VHX_PoliceLights final : public carkit::VehicleComponent {
public:
    enum class SirenMode { Off = 0, On = 1 };

    SirenMode sirenMode = SirenMode::Off;
    std::vector<engine::Ref<render::Light>> redLights;
    std::vector<engine::Ref<render::Light>> blueLights;
    float flareBrightness = 1.0f;

    void SetSiren(bool state) { sirenMode = state ? SirenMode::On : SirenMode::Off; }

    // The flare of each light, in light order (empty slots for lights without one); filled on the
    // first frame with lights.
    const std::vector<engine::Ref<render::LensFlare>>& redLightsLensflares() const { return _redLightsLensflares; }
    const std::vector<engine::Ref<render::LensFlare>>& blueLightsLensflares() const { return _blueLightsLensflares; }

protected:
    void OnFrame() override;

private:
    void Flares(const std::vector<engine::Ref<render::Light>>& lights,
                std::vector<engine::Ref<render::LensFlare>>& flares) const;

    std::vector<engine::Ref<render::LensFlare>> _redLightsLensflares;
    std::vector<engine::Ref<render::LensFlare>> _blueLightsLensflares;
    engine::Ref<render::Camera> _mainCam;
};
