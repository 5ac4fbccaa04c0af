#pragma once
#include "platform/carkit/VehicleInputs.h"

namespace carkit {

// Where a car reads its driver's inputs each physics step (keyboard, touch, an AI driver).
class VehicleInputProvider {
public:
    virtual ~VehicleInputProvider() = default;
    virtual VehicleInputs ReadInputs() = 0;
};

} // namespace carkit
