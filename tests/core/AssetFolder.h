/*
 * Points the settings-asset loader at a new temporary folder for as long as an object lives, and
 * lets a test put JSON files there. The loader's directory is shared static state, so two such
 * objects alive together would disturb each other.
 */
#pragma once
#include "platform/json/SettingsAssets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace core_testing {

// A fresh settings-asset folder for one test; the assets loaded from it are forgotten afterwards.
class AssetFolder {
public:
    AssetFolder() {
        char pattern[] = "/tmp/ds-core-assets-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        _path = pattern;
        json::SettingsAssets::SetDirectory(_path);
    }
    ~AssetFolder() {
        json::SettingsAssets::Clear();
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    // The class name becomes the file name: "Shop" is written to Shop.json, replacing any earlier
    // contents.
    void Write(const std::string& className, const std::string& json) const {
        std::ofstream(_path / (className + ".json"), std::ios::binary) << json;
    }

private:
    std::filesystem::path _path;
};

} // namespace core_testing
