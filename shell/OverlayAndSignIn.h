#pragma once

namespace engine {
class GameObject;
class Scene;
}

namespace Orvanta {

class SharedCanvas;

// The first scene's share of the shell services, each on its own root object (kept across loads):
//   "SharedCanvas": the overlay canvas with "MessageDialog", "PushToImageDialog", "ForceUpdatePopUp" (with
//                   "Update" and "Cancel") and "FPSMonitor";
//   "AuthManager":  the device sign-in.
// Returns the overlay canvas.
SharedCanvas& AddOverlayAndSignIn(engine::Scene& scene);

// The overlay canvas alone, as above.
SharedCanvas& AddOverlayCanvas();

// The upscaler stand-in and its switch on a scene's camera object.
void AddUpscalerSwitch(engine::GameObject& camera);

} // namespace Orvanta
