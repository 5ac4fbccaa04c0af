#pragma once
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

namespace carkit {

// A chase camera on the camera object: after every frame it sits behind and above the scene
// manager's active player car and looks at it; it stays where it is while there is none. With
// autoReverse it moves ahead of a car rolling backwards, so the player sees where the car goes;
// with dynamicThirdPerson it swings out against the steering.
class VehicleCamera final : public engine::Script {
public:
    float distance = 6.0f;   // m behind the car
    float height = 2.5f;     // m above its root
    float lookHeight = 1.0f; // m above the root where it looks
    bool autoReverse = true;          // look back while reversing
    bool dynamicThirdPerson = false;  // swing out with the steering
    float reverseSpeedKmh = 5.0f;     // backwards faster than this counts as reversing
    float swingMetres = 1.5f;         // sideways at full lock

protected:
    void OnAfterFrame() override;
};

} // namespace carkit
