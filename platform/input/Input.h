#pragma once
#include "platform/engine/Vector2.h"
#include "platform/input/InputAxis.h"
#include "platform/input/KeyCode.h"

#include <memory>
#include <string_view>
#include <vector>

namespace input {

class InputSource;

// What the player pressed, as the game reads it. The state is taken from the source once per
// frame before anything else runs (InputSystem), so a Down or Up holds for exactly that frame.
// Axes "Horizontal" and "Vertical" (arrows and WASD), buttons "Submit" (return, keypad enter),
// "Cancel" (escape), "Jump" (space) and "Fire1" (left ctrl, mouse 0) are set up by default; a
// named button that the source holds directly is known from the first frame it is held.
class Input {
public:
    // Replaces the source (null: nothing is pressed) and forgets what was held. Installs InputSystem.
    static void SetSource(std::shared_ptr<InputSource> source);
    static void SetAxes(std::vector<InputAxis> axes);
    static void ResetAxes();  // the defaults
    static const std::vector<InputAxis>& axes();

    // An unknown name logs an error (once per name) and reads as not pressed.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(std::string_view keyName);
    static bool GetKeyDown(std::string_view keyName);
    static bool GetKeyUp(std::string_view keyName);
    // -1..1, smoothed for keys; an analog value from the source passes unsmoothed.
    static float GetAxis(std::string_view name);
    // -1, 0 or 1 from keys, or the analog value.
    static float GetAxisRaw(std::string_view name);
    static engine::Vector2 mousePosition();
    static bool anyKey();      // a key, mouse button or named button is held
    static bool anyKeyDown();  // one went down this frame

    // Takes this frame's state from the source; `unscaledDeltaSeconds` drives the smoothing.
    static void Update(float unscaledDeltaSeconds);
};

} // namespace input
