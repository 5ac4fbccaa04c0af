#pragma once
#include "apps/dunesprint/Autoplay.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace app {

// What every scripted scenario shares: waiting, using the UI by object path, reporting. A scenario
// derives from it, plays in Play() and asks the engine to quit at its end.
class AutoplayDriver : public engine::Script {
public:
    std::function<void(const std::string&)> print;

    virtual std::shared_ptr<AutoplayReport> Report() const = 0;

protected:
    void OnStarted() override { StartRoutine(Play()); }
    virtual engine::Routine Play() = 0;

    // The waits are plain awaitables (co_await Wait(...)), so that they resume in the frame their
    // condition holds, as a nested routine would not. Every wait is counted in game time (unscaled: a time
    // scale of 0 stops no wait), so a run never depends on how fast the machine or the service is.
    static constexpr float kStepLimitSeconds = 30.0f;       // for a scene, a panel, a spawned car
    static constexpr float kServicePatienceSeconds = 60.0f; // for the web service, before going on without it
    // Frames until `done` holds. Past `limitSeconds` the run gives up waiting for `what` (see GiveUp).
    engine::RoutineAwaiter Wait(std::function<bool()> done, std::string what = "the next step",
                                float limitSeconds = kStepLimitSeconds);
    // Frames until `done` holds or the web service has had its chance.
    engine::RoutineAwaiter WaitForService(std::function<bool()> done);
    // The main menu, once the sign-in is through (its answer is read a frame or two after its transfer
    // ends) or the service has had its chance; not being signed in then is a problem of the run.
    engine::RoutineAwaiter WaitForMainMenuSignedIn();

    // The UI as a player uses it; a failed action is a problem of the run.
    bool Click(std::string_view path);
    bool Type(std::string_view path, std::string_view text);
    bool Drag(std::string_view slider, float value);

    // The main menu by the player's eyes and hands. Paths are below the menu canvas ("MainMenu/PlayButton").
    static std::string MenuPath(std::string_view path);
    static bool Showing(std::string_view path);   // the object is there and active
    bool ClickMenu(std::string_view path) { return Click(MenuPath(path)); }
    // On the welcome screen (when it is up): types `name` and confirms. False when it did not go.
    bool PassWelcomeScreen(std::string_view name);
    // The showroom car on show (the active one of the catalogue's cars), empty when none is.
    static std::string ShownCar();
    // Steps through the showroom with its next button until `car` is shown; false when it never is.
    bool ShowCar(std::string_view car);
    // The catalogue's first car shown and selected in the showroom.
    bool SelectFirstCar();
    // In the garage (open), the item of the tab put on the shown car, bought first when it is locked.
    engine::Routine UseGarageItem(std::string tab, std::string item);
    // From the main screen through play, offline and free ride to the level buttons.
    bool ChooseOfflineFreeRide();
    // The gameplay scene's level button.
    bool ChooseLevel();

    void Problem(std::string what);
    // Ends the run as failed: an error in the log, a problem in the summary, a non-zero exit.
    void GiveUp(std::string why);
    void Say(const std::string& line) const;
};

bool AtMainMenu();
// Frames of 1/60 s and physics steps of 0.02 s line up again every 6 frames: starting a race on such a
// frame gives every run the same pairing of frames and steps, whatever the menu waited for.
bool InStartPhase();
// A race has started with the player's car.
bool RaceWithPlayerCar();
bool SignedIn();
// The stored preference `key` as JSON: null when it is missing or unreadable (logged).
json::Value StoredJson(const std::string& key);

// The scenarios, each in its own file.
std::shared_ptr<AutoplayReport> StartDriftScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartGarageScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartReplayScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartInviteHostScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartInviteJoinScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartInviteListenScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartQuickplayScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartPrivateHostScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartPrivateJoinScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartKickScenario(engine::GameObject& host, std::function<void(const std::string&)> print);
std::shared_ptr<AutoplayReport> StartOnlineDriftScenario(engine::GameObject& host, std::function<void(const std::string&)> print);

} // namespace app
