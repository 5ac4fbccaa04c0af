#pragma once
#include "platform/json/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What one scripted run did; filled in while it plays. Each scenario keeps its own members and says
// how they appear in the summary line.
struct AutoplayReport {
    virtual ~AutoplayReport() = default;
    // The summary at exit, read after the engine has stopped (the profile is still readable).
    virtual json::Value Summary() const = 0;

    std::vector<std::string> problems; // steps that did not go as planned
    std::string gaveUp;                // why the run ended before its end (the process then fails)
};

// The scripted player of the headless game: one scenario per run, started from the first scene, that
// acts only through the UI (by object path) and the car's input source, as a player would. Every
// decision is taken on the stepped clock, so a run is repeatable.
class Autoplay {
public:
    static bool IsKnownScenario(std::string_view scenario);
    static std::vector<std::string> ScenarioNames();
    // Played with other game processes over the room service, so on the wall clock.
    static bool PlaysWithOtherProcesses(std::string_view scenario);

    // Puts the scripted player into the running engine, on an object kept across loads; it asks the
    // engine to quit once it is done (or gives up). `print` gets the lines a player would notice.
    static std::shared_ptr<const AutoplayReport> Start(std::string_view scenario,
                                                       std::function<void(const std::string&)> print);

    // The room a scenario makes or joins by name, and its password (--room, --password).
    static void SetRoom(std::string name, std::string password);
    static const std::string& RoomName();
    static const std::string& RoomPassword();
    // The name a room scenario types on the welcome screen (--name); `fallback` when none was given.
    static void SetPlayerName(std::string name);
    static std::string PlayerName(std::string_view fallback);
    // Which paint, wheels and character the online drift's player picks (--look); none given: -1.
    static void SetLook(int look);
    static int Look();
    // The online scenarios stay in their room until the service is lost (--until-service-lost).
    static void SetUntilServiceLost(bool stay);
    static bool UntilServiceLost();

    // One JSON object on one line, the scenario's summary.
    static std::string SummaryJson(const AutoplayReport& report);
};

} // namespace app
