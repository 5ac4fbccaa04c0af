#pragma once
#include "platform/engine/Behaviour.h"

namespace render {

// The screen-space flare of a light, on the light's object.
class LensFlare final : public engine::Behaviour {
public:
    float intensity = 1.0f;               // brightness multiplier, 0 shows nothing
    float scale = 1.0f;
    bool attenuationByLightShape = true;  // dim by the light's cone, as the pipeline does by default
};

} // namespace render
