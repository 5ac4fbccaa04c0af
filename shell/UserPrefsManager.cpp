/*
 * Wraps the preference store in typed setters and getters. Each change, deletions included, goes
 * to the store and is then saved, so a run of writes saves once per write. Getters fall back to a
 * fixed or caller-given default.
 */
#include "shell/UserPrefsManager.h"

#include "platform/prefs/Prefs.h"

#include <utility>

namespace Orvanta {

// A failed save is logged by the store and retried with the next one; the value stays in memory.
void UserPrefsManager::Save() { (void)prefs::Prefs::Save(); }

void UserPrefsManager::SetString(std::string_view key, std::string value) {
    prefs::Prefs::SetString(key, std::move(value));
    Save();
}

void UserPrefsManager::SetInt(std::string_view key, int value) {
    prefs::Prefs::SetInt(key, value);
    Save();
}

void UserPrefsManager::SetFloat(std::string_view key, float value) {
    prefs::Prefs::SetFloat(key, value);
    Save();
}

void UserPrefsManager::SetBool(std::string_view key, bool value) {
    // Stored as text, so GetInt on such a key gives its default, not 0 or 1.
    prefs::Prefs::SetString(key, value ? "true" : "false");
    Save();
}

std::string UserPrefsManager::GetString(std::string_view key) { return prefs::Prefs::GetString(key, ""); }

float UserPrefsManager::GetFloat(std::string_view key, float defaultValue) {
    return prefs::Prefs::GetFloat(key, defaultValue);
}

// A stored -1 looks the same as a missing key; HasKey tells them apart.
int UserPrefsManager::GetInt(std::string_view key) { return prefs::Prefs::GetInt(key, -1); }

bool UserPrefsManager::GetBool(std::string_view key) {
    // A missing key reads as "" and so gives false, as does a 1 written by SetInt, which is
    // another type.
    const std::string value = GetString(key);
    return value == "true" || value == "1";
}

bool UserPrefsManager::HasKey(std::string_view key) { return prefs::Prefs::HasKey(key); }

void UserPrefsManager::DeleteKey(std::string_view key) {
    prefs::Prefs::DeleteKey(key);
    Save();
}

void UserPrefsManager::ClearAll() {
    prefs::Prefs::DeleteAll();
    Save();
}

} // namespace Orvanta
