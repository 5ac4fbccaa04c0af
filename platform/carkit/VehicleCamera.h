#pragma once
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

namespace carkit {

// A chase camera on the camera object: after every frame it sits behind and above the scene
// manager's active player car and looks at it; it stays where it is while there is none.
class VehicleCamera final : public engine::Script {
public:
    float distance = 6.0f;   // m behind the car
    float height = 2.5f;     // m above its root
    float lookHeight = 1.0f; // m above the root where it looks

protected:
    void OnAfterFrame() override;
};

} // namespace carkit
