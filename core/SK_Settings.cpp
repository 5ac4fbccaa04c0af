#include "core/SK_Settings.h"

#include "platform/engine/Log.h"
#include "platform/json/SettingsAssets.h"

#include <fmt/format.h>

#include <cmath>

namespace {

void Check(const SK_Settings& s) {
    auto bad = [](std::string_view field, double value, std::string_view rule) {
        engine::Log::Error(fmt::format("SK_Settings: {} is {}, must be {}", field, value, rule));
    };
    if (!(std::isfinite(s.timeScale) && s.timeScale >= 0)) bad("timeScale", s.timeScale, "0 or more");
    if (!(std::isfinite(s.driftTime) && s.driftTime > 0)) bad("driftTime", s.driftTime, "above 0");
    if (!(std::isfinite(s.driftSpeed) && s.driftSpeed >= 0)) bad("driftSpeed", s.driftSpeed, "0 or more");
    if (!(std::isfinite(s.minimumCollision) && s.minimumCollision >= 0))
        bad("minimumCollision", s.minimumCollision, "0 or more");
    if (s.driftPointsMP < 0) bad("driftPointsMP", s.driftPointsMP, "0 or more");
    if (s.driftCoinsMP < 0) bad("driftCoinsMP", s.driftCoinsMP, "0 or more");
    if (s.defaultDrawDistance <= 0) bad("defaultDrawDistance", s.defaultDrawDistance, "above 0");
    if (!(s.defaultAudioVolume >= 0 && s.defaultAudioVolume <= 1))
        bad("defaultAudioVolume", s.defaultAudioVolume, "from 0 to 1");
    if (!(s.defaultMusicVolume >= 0 && s.defaultMusicVolume <= 1))
        bad("defaultMusicVolume", s.defaultMusicVolume, "from 0 to 1");
}

} // namespace

const SK_Settings& SK_Settings::Instance() {
    const auto& asset = json::SettingsAssets::Load<SK_Settings>("SK_Settings");
    // Once per loaded asset, not per read: the scorer reads the tuning every frame.
    if (!asset._checked) {
        asset._checked = true;
        Check(asset);
    }
    return asset;
}
