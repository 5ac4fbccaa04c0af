#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace carkit {
class CarController;
}
namespace render {
class Camera;
}

namespace Orvanta {

// Settings of a camera shake on collisions, kept for scenes; it does nothing at run time.
class CameraShakeOnCollision final : public engine::Script {
public:
    float duration = 0.5f;  // s
    float strength = 0.5f;
    int vibrato = 10;
    engine::Ref<render::Camera> camera;
    engine::Ref<carkit::CarController> carController;
    bool isPlaying = false;
};

} // namespace Orvanta
