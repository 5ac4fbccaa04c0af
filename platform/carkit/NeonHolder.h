#pragma once
#include "platform/carkit/Material.h"
#include "platform/carkit/VehicleComponent.h"

namespace carkit {

// The neon glow projector under the car that the neon manager paints through. Null hides it.
class NeonHolder : public VehicleComponent {
public:
    virtual void SetNeonMaterial(MaterialRef material) = 0;
};

} // namespace carkit
