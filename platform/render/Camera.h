#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace render {

// A view into the scene. The main camera is the first enabled camera on an active object tagged
// "MainCamera".
class Camera final : public engine::Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;     // degrees, vertical
    float nearClipPlane = 0.3f;    // m
    float farClipPlane = 1000.0f;  // m

    // Null when the loaded scenes have none; looked up on every call, so a camera made or switched
    // later is found.
    static Camera* main();
    // The same answer for callers that ask every frame: the camera in `cache` while it still
    // qualifies (enabled, on an active object, tagged), else a fresh lookup, kept in `cache`.
    static Camera* main(engine::Ref<Camera>& cache);

    // Where a world point lands on a screen of this size: x and y in pixels from the lower left
    // corner, z its depth in metres along the camera's forward axis (negative behind the camera,
    // where x and y are mirrored as a pinhole projection gives them; a point at depth 0 gives the
    // middle of the screen).
    engine::Vector3 WorldToScreenPoint(engine::Vector3 world, float screenWidthPixels, float screenHeightPixels) const;
};

} // namespace render
