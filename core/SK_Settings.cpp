#include "core/SK_Settings.h"

#include "platform/engine/Log.h"
#include "platform/json/AssetChecks.h"
#include "platform/json/SettingsAssets.h"


namespace {

// Each value against what it means; a bad one gives way to the default with an error.
void Repair(SK_Settings& s) {
    const SK_Settings d;
    json::AssetChecks check("SK_Settings");
    // 0 would stop the clock (and the race with it); beyond 100 a frame jumps seconds.
    check.AboveUpTo("timeScale", s.timeScale, d.timeScale, 0.0f, 100.0f);
    check.Within("startCurrency", s.startCurrency, d.startCurrency, 0, 1'000'000'000);
    check.Within("driftPointsMP", s.driftPointsMP, d.driftPointsMP, 0, 1'000'000);
    check.Within("driftCoinsMP", s.driftCoinsMP, d.driftCoinsMP, 0, 1'000'000);
    check.AboveUpTo("driftTime", s.driftTime, d.driftTime, 0.0f, 60.0f);
    check.Within("driftSpeed", s.driftSpeed, d.driftSpeed, 0.0f, 1000.0f);
    check.Within("minimumCollision", s.minimumCollision, d.minimumCollision, 0.0f, 1.0e6f);
    check.Within("defaultDrawDistance", s.defaultDrawDistance, d.defaultDrawDistance, 1, 100'000);
    check.Within("defaultAudioVolume", s.defaultAudioVolume, d.defaultAudioVolume, 0.0f, 1.0f);
    check.Within("defaultMusicVolume", s.defaultMusicVolume, d.defaultMusicVolume, 0.0f, 1.0f);
}

} // namespace

const SK_Settings& SK_Settings::Instance() {
    // The asset found is kept until the assets are cleared or moved: finding it takes the loader's
    // lock and a map look-up, and the scorer and the HUD ask every frame.
    thread_local std::shared_ptr<const SK_Settings> kept;
    thread_local unsigned long keptGeneration = 0;
    const unsigned long generation = json::SettingsAssets::Generation();
    if (kept && keptGeneration == generation) return *kept;
    kept = json::SettingsAssets::LoadShared<SK_Settings>("SK_Settings");
    keptGeneration = generation;
    const SK_Settings& asset = *kept;
    // Once per loaded asset, not per read: the scorer reads the tuning every frame. The loader made
    // the asset as a mutable object; this is its one write, before any reader sees a value.
    if (!asset._checked) {
        asset._checked = true;
        Repair(const_cast<SK_Settings&>(asset));
    }
    return asset;
}
