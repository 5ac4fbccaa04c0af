#include "apps/dunesprint/AutoplayDriver.h"

#include "core/SK_PlayerCars.h"
#include "game/MainMenuScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiDriver.h"
#include "platform/web/WebClient.h"
#include "shell/AddressablesManager.h"
#include "shell/UserPrefsManager.h"

#include <chrono>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// How long (wall clock) the player gives the web service before going on without it.
constexpr auto kServicePatience = std::chrono::seconds(10);

} // namespace

bool AtMainMenu() {
    return engine::Engine::Get().GetActiveScene().name() == Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS;
}

bool SignedIn() { return !Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::AUTH_TOKEN).empty(); }

json::Value StoredJson(const std::string& key) {
    if (!prefs::Prefs::HasKey(key)) return nullptr;
    auto stored = json::Parse(prefs::Prefs::GetString(key));
    if (stored) return std::move(stored).value();
    engine::Log::Error("The stored " + key + " is not JSON: " + stored.error());
    return nullptr;
}

engine::RoutineAwaiter AutoplayDriver::Wait(std::function<bool()> done) { return engine::WaitUntil(std::move(done)); }

engine::RoutineAwaiter AutoplayDriver::WaitForService(std::function<bool()> done) {
    const Clock::time_point giveUp = Clock::now() + kServicePatience;
    return Wait([giveUp, done = std::move(done)] { return done() || Clock::now() > giveUp; });
}

engine::RoutineAwaiter AutoplayDriver::WaitForMainMenuSignedIn() {
    struct Progress {
        bool atMenu = false;
        Clock::time_point giveUp;
        int idleFrames = 0;
    };
    auto progress = std::make_shared<Progress>();
    return Wait([this, progress] {
        Progress& p = *progress;
        if (!p.atMenu) {
            p.atMenu = AtMainMenu();
            p.giveUp = Clock::now() + kServicePatience;
            return false;
        }
        p.idleFrames = web::WebClient::Default().InFlight() == 0 ? p.idleFrames + 1 : 0;
        if (!SignedIn() && p.idleFrames <= 3 && Clock::now() <= p.giveUp) return false;
        if (!SignedIn()) Problem("not signed in to the web service; the points will not register");
        return true;
    });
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
    return object && object->activeInHierarchy();
}

bool AutoplayDriver::PassWelcomeScreen(std::string_view name) {
    if (!Showing(MenuPath("WelcomeMenu"))) return true;
    if (!Type(MenuPath("WelcomeMenu/NameField"), name) || !ClickMenu("WelcomeMenu/ConfirmButton")) return false;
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
    if (print) print(line);
}

} // namespace app
