#pragma once
#include "platform/engine/Behaviour.h"

#include <optional>

namespace render {

// One effect of a post-processing profile, with its strength.
struct PostProcessOverride {
    float intensity = 0.0f;
};

// What a volume applies: the effects it carries (an absent effect is left as the camera has it).
struct PostProcessProfile {
    std::optional<PostProcessOverride> motionBlur;     // intensity 0..1
    std::optional<PostProcessOverride> lensDistortion; // intensity -1..1
};

// The post-processing effects of the cameras that see it (bloom, colour grading); an enabled volume
// applies them. Headless it is the switch and the profile's values alone.
class PostProcessVolume final : public engine::Behaviour {
public:
    float weight = 1.0f; // 0..1: how much of the effects applies
    PostProcessProfile profile;
};

} // namespace render
