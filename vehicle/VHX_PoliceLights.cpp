/*
 * Each frame the siren mode and the game clock give a target intensity for the red and the blue
 * lights, the lights ease toward it, and the flares are then set from the resulting intensities.
 * That order matters: flares computed first would trail their lights by a frame.
 */
#include "vehicle/VHX_PoliceLights.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Vector3.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Nothing for a light that is left as it is.
void GoToward(const std::vector<engine::Ref<render::Light>>& lights, std::optional<float> target, float rate) {
    if (!target) return;
    for (const auto& light : lights)
        if (light) light->intensity += (*target - light->intensity) * rate;
}

// A camera standing on the lights would make the flares infinitely bright.
constexpr float kMinFlareDistance = 0.01f; // m

} // namespace

void VHX_PoliceLights::OnFrame() {
    _mainCam = render::Camera::main();
    // Share of the remaining gap closed this frame: 0.2 at 4 ms, the whole gap from 20 ms up,
    // where the clamp prevents overshoot.
    const float rate = engine::Mathf::Clamp01(engine::Time::deltaTime() * 50.0f);

    std::optional<float> red = 0.0f;
    std::optional<float> blue = 0.0f;
    if (sirenMode == SirenMode::On) {
        const double t = engine::Time::timeAsDouble();
        // At t = 0.32, s = 0 and k = 6 % 3 = 0, so red flashes; at t = 1.22, s = 1 and k = 24 % 3
        // = 0, so blue does.
        const long long s = static_cast<long long>(std::floor(t)) % 2;
        const long long k = static_cast<long long>(std::floor(t * 20.0)) % 3;
        if (s == 0 && k == 0) {
            red = 1.0f;
            blue.reset();
        } else {
            red = 0.0f;
            blue = k == 0 ? 1.0f : 0.0f;
        }
    }
    GoToward(redLights, red, rate);
    GoToward(blueLights, blue, rate);

    Flares(redLights, _redLightsLensflares);
    Flares(blueLights, _blueLightsLensflares);
}

void VHX_PoliceLights::Flares(const std::vector<engine::Ref<render::Light>>& lights,
                              std::vector<engine::Ref<render::LensFlare>>& flares) const {
    // Looked up once and kept; an empty light list leaves this empty, so the lookup is tried again
    // next frame.
    if (flares.empty()) {
        flares.resize(lights.size());
        for (std::size_t i = 0; i < lights.size(); ++i)
            if (lights[i]) flares[i] = lights[i]->GetComponent<render::LensFlare>();
    }
    render::Camera* camera = _mainCam.Get();
    if (!camera) return;
    const float d = std::max(engine::Vector3::Distance(transform().position(), camera->transform().position()),
                             kMinFlareDistance);
    // Falls off with distance: with flareBrightness 1, a camera 4 m away gives 8 / 4 / 3, about
    // 0.67.
    const float brightness = std::max(0.0f, 8.0f / d * flareBrightness / 3.0f);
    for (std::size_t i = 0; i < flares.size(); ++i) {
        render::LensFlare* flare = flares[i].Get();
        if (!flare) continue;
        const render::Light* light = i < lights.size() ? lights[i].Get() : nullptr;
        flare->intensity = brightness * (light ? light->intensity : 0.0f);
        flare->attenuationByLightShape = false;
    }
}
