#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace render {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A light of the scene. Headless: its values are kept for the game and the tests to read.
class Light final : public engine::Behaviour {
public:
    LightType type = LightType::Point;
    engine::Color color = engine::Color::white();
    float intensity = 1.0f;   // multiplier of the colour, 0 is dark
    float range = 10.0f;      // m, point and spot lights
    float spotAngle = 30.0f;  // degrees, spot lights

    // Lighting anything now: enabled on an active object with some intensity.
    bool isLit() const { return isActiveAndEnabled() && intensity > 0.0f; }
};

} // namespace render
