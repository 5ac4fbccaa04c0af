#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Script.h"

namespace carkit {

enum class LightType { LowBeam = 0, HighBeam = 1, Brake = 2, IndicatorLeft = 3, IndicatorRight = 4, Reverse = 5 };

// One lamp of a car, under its lights part. The lights part sets where its intensity goes; a hit
// takes strength away and the lamp breaks (stays dark) at its break point until repaired.
class VehicleLight final : public engine::Script {
public:
    LightType lightType = LightType::LowBeam;
    engine::Color color = engine::Color::white();
    float maxStrength = 100.0f;   // what a new lamp has
    float breakPoint = 35.0f;     // strength at or below which it breaks

    float intensity() const { return _intensity; }
    float strength() const { return _strength; }
    bool broken() const { return _broken; }
    void SetBroken(bool broken);

    // Damage from a collision, in the damage model's units; non-finite or negative force is none.
    void OnCollision(float force);
    // Whole again: full strength, not broken.
    void OnRepair();

    // Moves the intensity toward `target` (0 while broken) by `response` per second over `dt`.
    void Follow(float target, float response, float dt);
    void SetIntensity(float value) { _intensity = value; }

private:
    float _strength = 100.0f;
    bool _broken = false;
    float _intensity = 0.0f;
};

} // namespace carkit
