#pragma once
#include "platform/prefs/PreferenceStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace prefs {

// The process-wide store the game uses. Until Use() is called it is an in-memory store. Main thread only.
class Prefs {
public:
    // Replaces the current store; the previous one is destroyed, which saves what it still holds. A file store
    // holds its file while it lives, so put nullptr in place first when the new store opens the same file.
    // nullptr puts a fresh in-memory store in place.
    static void Use(std::unique_ptr<PreferenceStore> store);
    static PreferenceStore& Current();

    static int GetInt(std::string_view key, int defaultValue = 0) { return Current().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Current().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Current().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Current().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string value) { Current().SetString(key, std::move(value)); }
    static bool HasKey(std::string_view key) { return Current().HasKey(key); }
    static void DeleteKey(std::string_view key) { Current().DeleteKey(key); }
    static void DeleteAll() { Current().DeleteAll(); }
    [[nodiscard]] static bool Save() { return Current().Save(); }
};

} // namespace prefs
