#pragma once
#include <string>

namespace Orvanta {

class DeviceUtility {
public:
    DeviceUtility() = delete;

    // All three are emptied; then the first gets the device's identifier (empty when it gives none).
    // The other two stay empty.
    static void GetDeviceID(std::string& deviceId, std::string& second, std::string& third);
};

} // namespace Orvanta
