#pragma once
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

namespace carkit {

class CarController;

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
    // 0: the camera turns with the car at once; towards 1 it swings round after it ever more slowly.
    float rotationDamping = 0.0f;
    float tiltMultiplier = 0.0f; // how much of the car's roll the view leans with (0..1)

    // The car it follows: the scene manager's active player car; null when there is none.
    CarController* targetCar() const;

protected:
    void OnAfterFrame() override;

private:
    engine::Vector3 _heading; // flat direction the camera looks along; zero until it has a car
};

} // namespace carkit
