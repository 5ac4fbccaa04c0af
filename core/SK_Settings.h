#pragma once
#include "platform/json/Fields.h"

#include <string>
#include <vector>

// The drift game's tuning: a settings asset loaded once by its class name ("SK_Settings") from the game's
// assets and read-only afterwards. A freshly made asset holds the defaults below.
// Audio clips are named by their clip names ("" for none) and layers by their layer names.
class SK_Settings {
public:
    float timeScale = 1; // engine time scale in the main menu and gameplay scenes
    int startCurrency = 10000; // coins of a profile that has none stored
    int driftPointsMP = 200; // points per second at multiplier 1
    int driftCoinsMP = 10; // coins per second before the multiplier
    float driftTime = 1; // seconds of drifting before points accrue; the banking threshold
    float driftSpeed = 25; // km/h, minimum speed for scoring
    bool resetDriftPointsAfterCollision = true;
    float minimumCollision = 5; // collision impulse / 1000 that clears a pending drift
    std::string countingPointsAudioClip;
    std::string labelSlideAudioClip;
    std::vector<std::string> crashedAudioClips;
    std::string mainMenuSoundtrack;
    std::string gameplaySoundtrack;
    std::vector<std::string> ignoreLayers; // collisions on these layers never clear a drift
    int defaultDrawDistance = 350; // metres
    float defaultAudioVolume = 1; // 0..1
    float defaultMusicVolume = 1; // 0..1
    bool defaultPP = false;
    bool defaultShadows = false;
    bool useLeaderboard = false;

    // The loaded asset. A missing or unreadable asset logs an error and gives the defaults; a value
    // outside its meaning (a time scale of 0, a drift time of 0, a volume of 1.5) is replaced by its
    // default, with one error.
    static const SK_Settings& Instance();

private:
    // Set on the loaded object once it has been checked (main thread only, as the asset is).
    mutable bool _checked = false;
};

template <>
struct json::Fields<SK_Settings> {
    static constexpr auto value = fields(
        field("timeScale", &SK_Settings::timeScale), field("startCurrency", &SK_Settings::startCurrency),
        field("driftPointsMP", &SK_Settings::driftPointsMP), field("driftCoinsMP", &SK_Settings::driftCoinsMP),
        field("driftTime", &SK_Settings::driftTime), field("driftSpeed", &SK_Settings::driftSpeed),
        field("resetDriftPointsAfterCollision", &SK_Settings::resetDriftPointsAfterCollision),
        field("minimumCollision", &SK_Settings::minimumCollision),
        field("countingPointsAudioClip", &SK_Settings::countingPointsAudioClip),
        field("labelSlideAudioClip", &SK_Settings::labelSlideAudioClip),
        field("crashedAudioClips", &SK_Settings::crashedAudioClips),
        field("mainMenuSoundtrack", &SK_Settings::mainMenuSoundtrack),
        field("gameplaySoundtrack", &SK_Settings::gameplaySoundtrack),
        field("ignoreLayers", &SK_Settings::ignoreLayers),
        field("defaultDrawDistance", &SK_Settings::defaultDrawDistance),
        field("defaultAudioVolume", &SK_Settings::defaultAudioVolume),
        field("defaultMusicVolume", &SK_Settings::defaultMusicVolume), field("defaultPP", &SK_Settings::defaultPP),
        field("defaultShadows", &SK_Settings::defaultShadows), field("useLeaderboard", &SK_Settings::useLeaderboard));
};
