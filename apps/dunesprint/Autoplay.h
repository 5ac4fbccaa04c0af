#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What one scripted drive did; filled in while it plays.
struct AutoplayReport {
    std::string car;                          // the car template driven
    int driftsBanked = 0;
    int maxMultiplier = 1;                    // highest multiplier a drift reached
    long long pointsBanked = 0;               // whole points of every banked drift (what the profile gains)
    long long coinsBanked = 0;                // whole coins of every banked drift
    long long leaderboardPointsRegistered = 0;// points the web service confirmed
    bool crashed = false;                     // a wall hit cleared a drift's pending points
    float crashClearedPoints = 0.0f;          // the pending points the crash cleared
    bool crashKeptCoins = false;              // pending coins and profile coins untouched by the crash
    bool pausedAndResumed = false;
    bool quit = false;                        // back in the main menu through the HUD's quit button
    std::vector<std::string> problems;        // steps that did not go as planned
};

// The scripted player of the headless game. Scenario "drift": in the main menu it chooses offline play
// and the gameplay scene as the menu does, then drives the car through the car's input source only:
// launches, provokes and holds drifts with handbrake, steering and throttle (a small controller on the
// car's body slip angle and yaw rate keeps each slide going) and lets them bank, crashes into a wall with
// points pending, stops, pauses and resumes with the HUD's buttons, and quits with the HUD's quit button.
// Every decision is taken on the stepped clock, so a run is repeatable.
class Autoplay {
public:
    static bool IsKnownScenario(std::string_view scenario);

    // Puts the scripted player into the running engine, on an object kept across loads; it asks the
    // engine to quit once it is back in the main menu (or gives up). `print` gets the lines a player
    // would notice (each banked drift).
    static std::shared_ptr<const AutoplayReport> Start(std::string_view scenario,
                                                       std::function<void(const std::string&)> print);

    // One JSON object on one line: the profile's "coins" and "driftPoints", then this run's
    // "driftsBanked", "maxMultiplier", "leaderboardPointsRegistered" and the rest of the report.
    static std::string SummaryJson(const AutoplayReport& report);
};

} // namespace app
