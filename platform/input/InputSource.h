#pragma once
#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"

#include <bitset>
#include <string>
#include <utility>
#include <vector>

namespace input {

// What the devices report at one instant.
struct InputFrame {
    std::bitset<KeyCount> keys;                       // held keys and mouse buttons
    std::vector<std::string> buttons;                 // named buttons held directly (on-screen controls, scripts)
    std::vector<std::pair<std::string, float>> axes;  // analog axes by name, -1..1 (sticks, tilt, scripts)
    engine::Vector2 mousePosition;                    // screen pixels
};

// A device, or a script standing in for the player. Polled once per frame, before anything else.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `frame` (given empty) with what is held now.
    virtual void Poll(InputFrame& frame) = 0;
};

} // namespace input
