#pragma once
#include "platform/json/SettingsAssets.h"

#include <filesystem>
#include <string_view>

// The designer assets that nothing in the game reads yet load as their Part says: by class name on
// first use, cached; a missing asset is null, logs nothing, and is looked for again next time.
template <typename T>
const T* SK_LoadOptionalAsset(std::string_view className) {
    const auto file = json::SettingsAssets::Directory() / (std::string(className) + ".json");
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return nullptr;
    return &json::SettingsAssets::Load<T>(className);
}
