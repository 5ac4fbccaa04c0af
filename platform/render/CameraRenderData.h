#pragma once
#include "platform/engine/Component.h"

namespace render {

// The render pipeline's per-camera settings beside a Camera.
class CameraRenderData final : public engine::Component {
public:
    bool renderShadows = true;
};

} // namespace render
