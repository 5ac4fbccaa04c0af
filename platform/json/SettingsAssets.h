#pragma once
#include "platform/json/Json.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace json {

// Designer data: `<directory>/<className>.json`, read once per class name and kept for the rest of the run.
// A missing or unreadable file logs an error and a default-constructed asset is kept instead, so readers
// always get a value. Safe to call from any thread; references stay valid until Clear().
class SettingsAssets {
public:
    static void SetDirectory(std::filesystem::path directory);
    static std::filesystem::path Directory();

    template <Record T>
    static const T& Load(std::string_view className) {
        return *LoadShared<T>(className);
    }
    // The same asset, shared: it outlives a Clear() for whoever still holds it.
    template <Record T>
    static std::shared_ptr<const T> LoadShared(std::string_view className) {
        if (auto cached = Find(className, typeid(T))) return std::static_pointer_cast<const T>(cached);
        auto asset = std::make_shared<T>();
        if (auto text = ReadText(className)) {
            if (auto read = Read<T>(*text)) *asset = std::move(read).value();
            else LogUnreadable(className, read.error());
        }
        return std::static_pointer_cast<const T>(Keep(className, typeid(T), std::move(asset)));
    }

    // Forgets every asset (tests); references from Load handed out before are dangling afterwards.
    static void Clear();
    // Changes with every Clear() and SetDirectory(): a cache of an asset loads it again when it differs.
    static unsigned long Generation();

private:
    static std::shared_ptr<const void> Find(std::string_view className, std::type_index type);
    // Returns the kept asset: this one, or one another thread kept first.
    static std::shared_ptr<const void> Keep(std::string_view className, std::type_index type,
                                            std::shared_ptr<const void> asset);
    static std::optional<std::string> ReadText(std::string_view className);
    static void LogUnreadable(std::string_view className, std::string_view error);
};

} // namespace json
