#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// Typed access to the preference store for the maker's own keys. Every write saves the store at once;
// booleans are kept as the strings "true" and "false".
class UserPrefsManager {
public:
    // Each key constant holds its own name.
    static inline const std::string LAST_NOTIFICATION = "LAST_NOTIFICATION";
    static inline const std::string FCM_TOKEN = "FCM_TOKEN";
    static inline const std::string AUTH_TOKEN = "AUTH_TOKEN";
    static inline const std::string SFX_VOLUME = "SFX_VOLUME";
    static inline const std::string MUSIC_VOLUME = "MUSIC_VOLUME";
    static inline const std::string GAME_DATA = "GAME_DATA";
    static inline const std::string IS_OLD_USER = "IS_OLD_USER";
    static inline const std::string CURRENT_LANGUAGE = "CURRENT_LANGUAGE";
    static inline const std::string SERVING_PLACES_UPGRADE_LIST = "SERVING_PLACES_UPGRADE_LIST";
    static inline const std::string UPGRADE_LEVEL_NUMBER = "UPGRADE_LEVEL_NUMBER";
    static inline const std::string IS_UPGRADE_ALREADY_BOUGHT = "IS_UPGRADE_ALREADY_BOUGHT";
    static inline const std::string MUSIC_MUTED = "MUSIC_MUTED";
    static inline const std::string SFX_MUTED = "SFX_MUTED";
    static inline const std::string TUTORIAL_WATCHED = "TUTORIAL_WATCHED";
    static inline const std::string HAS_PLAYED_BEFORE = "HAS_PLAYED_BEFORE";
    static inline const std::string HAS_PENDING_PUSH_TO_FEEDBACK = "HAS_PENDING_PUSH_TO_FEEDBACK";

    UserPrefsManager() = delete;

    static void SetString(std::string_view key, std::string value);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetBool(std::string_view key, bool value);

    // Missing (or stored as another type): "".
    static std::string GetString(std::string_view key);
    // Missing (or stored as another type): defaultValue.
    static float GetFloat(std::string_view key, float defaultValue);
    // Missing (or stored as another type): -1.
    static int GetInt(std::string_view key);
    // True only for the stored strings "true" and "1" (case-sensitive).
    static bool GetBool(std::string_view key);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void ClearAll();

private:
    static void Save();
};

} // namespace Orvanta
