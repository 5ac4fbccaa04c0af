/*
 * Gives scripted scenarios their shared waiting, menu handling and reporting. Waits poll a
 * condition each frame, while menu actions go through UiDriver by object path and return false on
 * failure, so callers chain them with && and stop at the first one that fails. Failures collect
 * through Problem in the report, and a timed-out Wait goes further: GiveUp marks the run as failed
 * and asks the engine to quit. Report() is dereferenced unchecked and must keep returning the same
 * object, or entries would be scattered.
 */
#include "apps/dunesprint/AutoplayDriver.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_PlayerCars.h"
#include "game/MainMenuScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiDriver.h"
#include "platform/web/WebClient.h"
#include "shell/AddressablesManager.h"
#include "shell/UserPrefsManager.h"

#include <fmt/format.h>

namespace app {
namespace {

} // namespace

bool AtMainMenu() {
    return engine::Engine::Get().GetActiveScene().name() == Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS;
}

bool InStartPhase() {
    constexpr long kFramePhase = 6;
    // True on frames 5, 11, 17 and so on: six frames last 0.1 s, which is exactly five physics
    // steps.
    return engine::Time::frameCount() % kFramePhase == kFramePhase - 1;
}

bool RaceWithPlayerCar() {
    const SK_GameplayManager* manager = SK_GameplayManager::Instance();
    return manager && manager->raceStarted && manager->currentPlayerCar;
}

bool SignedIn() { return !Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::AUTH_TOKEN).empty(); }

json::Value StoredJson(const std::string& key) {
    // A missing key is an ordinary case and is not logged; only text that fails to parse is.
    if (!prefs::Prefs::HasKey(key)) return nullptr;
    auto stored = json::Parse(prefs::Prefs::GetString(key));
    if (stored) return std::move(stored).value();
    engine::Log::Error("The stored " + key + " is not JSON: " + stored.error());
    return nullptr;
}

engine::RoutineAwaiter AutoplayDriver::Wait(std::function<bool()> done, std::string what, float limitSeconds) {
    // The limit runs from this call, not from the co_await, so await the result at once.
    const double giveUp = engine::Time::unscaledTimeAsDouble() + limitSeconds;
    return engine::WaitUntil([this, giveUp, limitSeconds, what = std::move(what), done = std::move(done)] {
        // Tested before the deadline, so a condition that comes true on a late frame still counts
        // as met.
        if (done()) return true;
        if (engine::Time::unscaledTimeAsDouble() > giveUp)
            GiveUp(fmt::format("gave up waiting for {} after {:g} s of game time", what, limitSeconds));
        // A run that gave up waits here while the engine quits.
        return false;
    });
}

engine::RoutineAwaiter AutoplayDriver::WaitForService(std::function<bool()> done) {
    const double giveUp = engine::Time::unscaledTimeAsDouble() + kServicePatienceSeconds;
    // Running out of time resumes the caller just as success does, with no problem recorded; a
    // caller that cares must test its condition again.
    return engine::WaitUntil(
        [giveUp, done = std::move(done)] { return done() || engine::Time::unscaledTimeAsDouble() > giveUp; });
}

engine::RoutineAwaiter AutoplayDriver::WaitForMainMenuSignedIn() {
    struct Progress {
        bool atMenu = false;
        double giveUp = 0.0; // game time
        int idleFrames = 0;
    };
    // Shared, because the predicate is stored in a std::function and its copies must advance the
    // same counters.
    auto progress = std::make_shared<Progress>();
    auto signedIn = [this, progress] {
        Progress& p = *progress;
        if (!p.atMenu) {
            p.atMenu = AtMainMenu();
            // Restarted on each poll until the menu is up, so slow loading does not use up the
            // service's time.
            p.giveUp = engine::Time::unscaledTimeAsDouble() + kServicePatienceSeconds;
            return false;
        }
        // Counts idle frames in a row; a single request in flight sets it back to 0. The fourth
        // idle frame ends the wait even without a token.
        p.idleFrames = web::WebClient::Default().InFlight() == 0 ? p.idleFrames + 1 : 0;
        if (!SignedIn() && p.idleFrames <= 3 && engine::Time::unscaledTimeAsDouble() <= p.giveUp) return false;
        if (!SignedIn()) Problem("not signed in to the web service; the points will not register");
        return true;
    };
    // The outer limit is 30 + 60 = 90 s: a menu reached at 29 s has its service patience end at 89
    // s, before Wait would give up.
    return Wait(std::move(signedIn), "the main menu", kStepLimitSeconds + kServicePatienceSeconds);
}

void AutoplayDriver::GiveUp(std::string why) {
    // Wait's predicate calls this again on each poll past the limit, so only the first reason is
    // kept. An empty reason would not block repeats.
    if (!Report()->gaveUp.empty()) return;
    engine::Log::Error("Autoplay: " + why);
    Report()->gaveUp = why;
    Report()->problems.push_back(std::move(why));
    engine::Engine::Get().RequestQuit();
}

bool AutoplayDriver::Click(std::string_view path) {
    if (ui::UiDriver::Click(path)) return true;
    Problem("could not click " + std::string(path));
    return false;
}

bool AutoplayDriver::Type(std::string_view path, std::string_view text) {
    if (ui::UiDriver::Type(path, text)) return true;
    Problem("could not type into " + std::string(path));
    return false;
}

bool AutoplayDriver::Drag(std::string_view slider, float value) {
    if (ui::UiDriver::SetSlider(slider, value)) return true;
    Problem("could not drag " + std::string(slider));
    return false;
}

std::string AutoplayDriver::MenuPath(std::string_view path) {
    return std::string(game::MainMenuScene::kCanvas) + "/" + std::string(path);
}

bool AutoplayDriver::Showing(std::string_view path) {
    const engine::GameObject* object = ui::UiDriver::Find(path);
    // An object that is itself active still counts as hidden when a parent is inactive.
    return object && object->activeInHierarchy();
}

bool AutoplayDriver::PassWelcomeScreen(std::string_view name) {
    if (!Showing(MenuPath("WelcomeMenu"))) return true;
    if (!Type(MenuPath("WelcomeMenu/NameField"), name) || !ClickMenu("WelcomeMenu/ConfirmButton")) return false;
    // No frame passes after the confirm click, so the main menu must already be active when Click
    // returns.
    if (Showing(MenuPath("MainMenu"))) return true;
    Problem("the welcome screen did not lead to the showroom");
    return false;
}

std::string AutoplayDriver::ShownCar() {
    for (const auto& entry : SK_PlayerCars::Instance().playerCars) {
        const std::string name(entry.CarName());
        if (Showing(name)) return name;
    }
    return {};
}

bool AutoplayDriver::ShowCar(std::string_view car) {
    // Looks once more than there are cars: with 3 cars, the fourth look comes after three presses.
    // Each look follows its press within the same frame.
    for (int step = 0; step <= SK_PlayerCars::Instance().Count(); ++step) {
        if (ShownCar() == car) return true;
        if (!ClickMenu("MainMenu/NextButton")) return false;
    }
    Problem("the showroom never showed " + std::string(car));
    return false;
}

void AutoplayDriver::Problem(std::string what) {
    engine::Log::Warning("Autoplay: " + what);
    Report()->problems.push_back(std::move(what));
}

void AutoplayDriver::Say(const std::string& line) const {
    // Calling an empty std::function would throw, so without a printer the line is dropped.
    if (print) print(line);
}

} // namespace app

namespace app {

bool AutoplayDriver::SelectFirstCar() {
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    // The count is tested first because front() on an empty catalogue is undefined.
    if (catalogue.Count() == 0 || !ShowCar(catalogue.playerCars.front().CarName())) return false;
    // A hidden select button counts as success, with nothing to press.
    return !Showing(MenuPath("MainMenu/SelectButton")) || ClickMenu("MainMenu/SelectButton");
}

engine::Routine AutoplayDriver::UseGarageItem(std::string tab, std::string item) {
    if (!ClickMenu("GarageMenu/Tabs/" + tab)) co_return;
    // Tab "Paint" with item "Paint Red" gives "GarageMenu/Paint/Paint Red" below the menu canvas.
    const std::string path = MenuPath("GarageMenu/" + tab + "/" + item);
    if (!Showing(path + "/Locked")) {
        (void)Click(path);
        co_return;
    }
    (void)Click(path); // buys it
    // Gives the Locked marker a frame to change before it is read as the result of the purchase.
    co_await engine::NextFrame();
    if (Showing(path + "/Locked")) {
        Problem(item + " could not be bought");
        co_return;
    }
    (void)Click(path); // puts it on
}

bool AutoplayDriver::ChooseOfflineFreeRide() {
    // Stops at the first button that fails, so one broken step records one problem.
    return ClickMenu("MainMenu/PlayButton") && ClickMenu("PlayModeMenu/OfflineButton") &&
           ClickMenu("GameTypeMenu/FreeRideButton");
}

bool AutoplayDriver::ChooseLevel() {
    return ClickMenu(std::string("SceneSelectMenu/Levels/") + game::MainMenuScene::kDesertPlaza);
}

} // namespace app
