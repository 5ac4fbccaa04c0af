#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/render/PostProcessVolume.h"

namespace Orvanta {

// Motion blur and a lens distortion while the player holds the boost.
class LocalEffectsActivator final : public engine::Script {
public:
    static constexpr float kBoostMotionBlur = 1.0f;
    static constexpr float kBoostLensDistortion = -0.5f;

    engine::Ref<render::PostProcessVolume> postProcessingVolume;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    void Set(float motionBlur, float lensDistortion);
    bool _ready = false;
};

} // namespace Orvanta
