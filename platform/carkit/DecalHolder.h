#pragma once
#include "platform/carkit/Material.h"
#include "platform/carkit/VehicleComponent.h"

namespace carkit {

// One of the car's decal projectors (front, back, left or right) that the decal manager paints
// through. Null hides the decal.
class DecalHolder : public VehicleComponent {
public:
    virtual void SetDecal(MaterialRef material) = 0;
};

} // namespace carkit
