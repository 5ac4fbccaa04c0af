#include "platform/carkit/VehicleSettings.h"

#include "platform/json/AssetChecks.h"
#include "platform/json/SettingsAssets.h"

#include <filesystem>
#include <system_error>

namespace carkit {

void VehicleSettings::Repair(VehicleSettings& s) {
    const VehicleSettings d;
    json::AssetChecks check("VehicleSettings");
    check.Within("wheelSlipThreshold", s.wheelSlipThreshold, d.wheelSlipThreshold, 0.0f, 10.0f);
    check.AboveUpTo("indicatorBlinkSeconds", s.indicatorBlinkSeconds, d.indicatorBlinkSeconds, 0.0f, 10.0f);
    check.Within("lowBeamIntensity", s.lowBeamIntensity, d.lowBeamIntensity, 0.0f, 100.0f);
    check.Within("highBeamIntensity", s.highBeamIntensity, d.highBeamIntensity, 0.0f, 100.0f);
    check.Within("brakeLightIntensity", s.brakeLightIntensity, d.brakeLightIntensity, 0.0f, 100.0f);
    check.Within("tailLightIntensity", s.tailLightIntensity, d.tailLightIntensity, 0.0f, 100.0f);
    check.Within("indicatorIntensity", s.indicatorIntensity, d.indicatorIntensity, 0.0f, 100.0f);
    check.AboveUpTo("lightResponse", s.lightResponse, d.lightResponse, 0.0f, 1000.0f);
}

const std::shared_ptr<const VehicleSettings>& VehicleSettings::Current() {
    // An asset taken from the loader is looked up again once the loader forgets its assets.
    if (_fromAssets && _generation != json::SettingsAssets::Generation()) SetInstance(nullptr);
    if (_instance || _missing) return _instance;
    // SettingsAssets keeps a default for a missing file, so look for the file first. Every lamp
    // asks each frame: the disk is looked at once, and a miss stands until SetInstance.
    _generation = json::SettingsAssets::Generation();
    _fromAssets = true;
    std::error_code error;
    if (!std::filesystem::exists(json::SettingsAssets::Directory() / "VehicleSettings.json", error)) {
        _missing = true;
        return _instance;
    }
    auto loaded = json::SettingsAssets::LoadShared<VehicleSettings>("VehicleSettings");
    // The loader made it mutable; this is its one write, before any reader sees it.
    Repair(const_cast<VehicleSettings&>(*loaded));
    _instance = std::move(loaded);
    return _instance;
}

void VehicleSettings::SetInstance(std::shared_ptr<const VehicleSettings> settings) {
    _instance = std::move(settings);
    _missing = false;
    _fromAssets = false;
}

} // namespace carkit
