#include "platform/carkit/VehicleSettings.h"

#include "platform/engine/Time.h"
#include "platform/json/SettingsAssets.h"

#include <filesystem>
#include <system_error>

namespace carkit {

std::shared_ptr<const VehicleSettings> VehicleSettings::Shared() {
    if (_instance) return _instance;
    // SettingsAssets keeps a default for a missing file forever; the package's settings may be
    // absent and appear later, so look for the file first.
    // Every lamp asks each frame: look at the disk at most once a frame while there is no file.
    static long missedFrame = -1;
    if (missedFrame == engine::Time::frameCount()) return {};
    std::error_code error;
    if (!std::filesystem::exists(json::SettingsAssets::Directory() / "VehicleSettings.json", error)) {
        missedFrame = engine::Time::frameCount();
        return {};
    }
    const VehicleSettings& loaded = json::SettingsAssets::Load<VehicleSettings>("VehicleSettings");
    // Not owned: SettingsAssets keeps it for the rest of the run.
    _instance = std::shared_ptr<const VehicleSettings>(&loaded, [](const VehicleSettings*) {});
    return _instance;
}

void VehicleSettings::SetInstance(std::shared_ptr<const VehicleSettings> settings) { _instance = std::move(settings); }

} // namespace carkit
