#pragma once

#include "platform/json/Json.h"

#include <string>
#include <vector>

namespace app {

// What the crash did to the car, as the damage part counts it.
struct DamageSeen {
    int vertices = 0;              // body vertices out of place
    float maxDisplacement = 0.0f;  // m
    int wheels = 0;
    int lights = 0;
    int parts = 0;
};

// The scripted drift's summary line, in its members' order (the profile's, then this run's); the
// sounds, pedestrians and loadout follow it as members of their own.
struct DriftSummary {
    int coins = 0;
    int driftPoints = 0;
    int driftsBanked = 0;
    int maxMultiplier = 1;
    int topGear = 0;
    long long leaderboardPointsRegistered = 0;
    long long pointsBanked = 0;
    long long coinsBanked = 0;
    bool crashed = false;
    int crashClearedPoints = 0;
    bool crashKeptCoins = false;
    bool pausedAndResumed = false;
    bool quit = false;
    std::string car;
    std::string name;
    DamageSeen damage;
    std::vector<std::string> problems;
    float fuelUsed = 0.0f;  // tank units
};

} // namespace app

template <>
struct json::Fields<app::DamageSeen> {
    using D = app::DamageSeen;
    static constexpr auto value = fields(field("vertices", &D::vertices), field("maxDisplacement", &D::maxDisplacement),
                                         field("wheels", &D::wheels), field("lights", &D::lights), field("parts", &D::parts));
};

template <>
struct json::Fields<app::DriftSummary> {
    using S = app::DriftSummary;
    static constexpr auto value = fields(
        field("coins", &S::coins), field("driftPoints", &S::driftPoints), field("driftsBanked", &S::driftsBanked),
        field("maxMultiplier", &S::maxMultiplier), field("topGear", &S::topGear),
        field("leaderboardPointsRegistered", &S::leaderboardPointsRegistered),
        field("pointsBanked", &S::pointsBanked), field("coinsBanked", &S::coinsBanked), field("crashed", &S::crashed),
        field("crashClearedPoints", &S::crashClearedPoints), field("crashKeptCoins", &S::crashKeptCoins),
        field("pausedAndResumed", &S::pausedAndResumed), field("quit", &S::quit), field("car", &S::car),
        field("name", &S::name), field("damage", &S::damage), field("problems", &S::problems),
        field("fuelUsed", &S::fuelUsed));
};
