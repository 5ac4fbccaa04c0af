/*
 * Fills three caller-owned strings, clearing each first so that no earlier content survives a
 * missing identifier.
 */
#include "shell/DeviceUtility.h"

#include "platform/app/SystemInfo.h"

namespace Orvanta {

void DeviceUtility::GetDeviceID(std::string& deviceId, std::string& second, std::string& third) {
    deviceId.clear();
    second.clear();
    third.clear();
    deviceId = device::SystemInfo::deviceUniqueIdentifier().value_or(std::string{});
}

} // namespace Orvanta
