#pragma once
#include "platform/engine/Behaviour.h"

namespace render {

// The post-processing effects of the cameras that see it (bloom, colour grading); an enabled volume
// applies them. Headless it is the switch alone.
class PostProcessVolume final : public engine::Behaviour {
public:
    float weight = 1.0f; // 0..1: how much of the effects applies
};

} // namespace render
