/*
 * Loads the car catalogue and answers lookups by car index, returning null or clamping when the
 * index is outside. Instance runs Check once on a loaded asset. Check only logs, so a faulty entry
 * stays in the list and the indices of the others do not shift.
 */
#include "core/SK_PlayerCars.h"

#include "platform/engine/Log.h"
#include "platform/json/SettingsAssets.h"

#include <fmt/format.h>

#include <set>

namespace {

void Check(const SK_PlayerCars& cars) {
    if (cars.playerCars.empty()) {
        engine::Log::Error("SK_PlayerCars: the car catalogue is empty");
        return;
    }
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < cars.playerCars.size(); ++i) {
        const auto& entry = cars.playerCars[i];
        std::string_view name = entry.CarName();
        // "Player Cars/" alone fails by its empty name and "Player Cars/a/b" by its slash. Such
        // entries never reach the set of names.
        if (!entry.car.starts_with(SK_PlayerCars::kCarPathPrefix) || name.empty() ||
            name.find('/') != std::string_view::npos) {
            engine::Log::Error(fmt::format("SK_PlayerCars: car {} has the template path \"{}\", expected \"{}<name>\"",
                                           i, entry.car, SK_PlayerCars::kCarPathPrefix));
        } else if (!names.insert(name).second) {
            engine::Log::Error(
                fmt::format("SK_PlayerCars: car {} is a second \"{}\"; both would share one ownership key", i, name));
        }
    }
}

} // namespace

std::string_view SK_PlayerCars::SelectablePlayerCars::CarName() const {
    // The view points into car, so it must not outlive the entry or a change to that string. A
    // path without the prefix comes back whole.
    std::string_view path = car;
    if (path.starts_with(kCarPathPrefix)) path.remove_prefix(kCarPathPrefix.size());
    return path;
}

const SK_PlayerCars::SelectablePlayerCars* SK_PlayerCars::At(int carIndex) const {
    if (carIndex < 0 || carIndex >= Count()) return nullptr;
    return &playerCars[static_cast<std::size_t>(carIndex)];
}

int SK_PlayerCars::ClampIndex(int carIndex, std::string_view what) const {
    if (playerCars.empty()) {
        engine::Log::Error(fmt::format("{} {}: the car catalogue is empty", what, carIndex));
        // Index 0 is not valid here either: At(0) still gives null, so callers have to test it.
        return 0;
    }
    if (carIndex >= 0 && carIndex < Count()) return carIndex;
    // With 5 cars, -3 becomes 0 and 9 becomes 4.
    int clamped = carIndex < 0 ? 0 : Count() - 1;
    engine::Log::Warning(fmt::format("{} {} is outside the car catalogue ({} cars); using {}", what, carIndex, Count(),
                                     clamped));
    return clamped;
}

const SK_PlayerCars& SK_PlayerCars::Instance() {
    const auto& asset = json::SettingsAssets::Load<SK_PlayerCars>("SK_PlayerCars");
    // Once per loaded asset, not per read.
    if (!asset._checked) {
        asset._checked = true;
        Check(asset);
    }
    return asset;
}
