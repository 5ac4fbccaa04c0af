#pragma once
#include "platform/input/KeyCode.h"

#include <string>

namespace input {

// A named axis, which is also a named button: held while any of its keys is held.
// Keys move the smoothed value towards the pressed direction at `sensitivity` units per second
// and back to 0 at `gravity` (0 means at once); `snap` jumps to 0 first when the direction reverses.
// An analog value from the source below `dead` counts as 0.
struct InputAxis {
    std::string name;
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    float gravity = 1000.0f;      // units per second
    float sensitivity = 1000.0f;  // units per second
    float dead = 0.001f;
    bool snap = false;
};

} // namespace input
