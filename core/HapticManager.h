#pragma once
#include "platform/app/Vibration.h"

namespace Orvanta {

// One vibration of the device, for scene controls.
class HapticManager {
public:
    HapticManager() = delete;
    static void Trigger() { device::Vibration::Vibrate(); }
};

} // namespace Orvanta
