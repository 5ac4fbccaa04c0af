#pragma once
#include "platform/carkit/TryGetComponentInChildren.h"
#include "platform/carkit/VehicleComponent.h"

namespace carkit {

// The car's add-ons holder (on a direct child of the car root). Each add-on (fuel tank, recorder,
// wheel blur ...) sits on a direct child of the holder and is found as the first such component
// there, searched again on every call while none is there.
class VehicleAddons final : public VehicleComponent {
public:
    template <typename T>
    T* Get() const {
        return TryGetComponentInChildren::Get<T>(transform());
    }
};

} // namespace carkit
