/*
 * Runs the main menu: it reads the profile, shows one screen at a time, presents the cars and
 * starts the chosen gameplay scene. The catalogue's cars are spawned once at creation and
 * afterwards only switched on and off, with selectedPlayerCarIndex pointing into both the
 * catalogue and the spawned list. Browsing, choosing and a successful purchase all end in
 * SpawnPlayer, which sets the buttons and registers the shown car. Events from SK_API refresh the
 * cached coins and name, and each frame updates the labels, stat bars and loading bar. Gameplay
 * scenes are entered through LoadScene, which checks the index.
 */
#include "core/SK_MainMenuManager.h"

#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_ModHandler.h"
#include "core/SK_Numbers.h"
#include "core/SK_OptionsManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_Settings.h"
#include "core/SK_StatBars.h"
#include "core/SK_UIInformer.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneLoad.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Prefs.h"
#include "platform/text/Utf.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/AddressablesManager.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"
#include "shell/OptionsScreens.h"
#include "shell/PushToFeedbackHandler.h"
#include "shell/SharedCanvas.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "vehicle/VHX_Customizer.h"

#include <algorithm>
#include <string>

namespace {

// Preference key under which SelectScene stores an accepted scene index, in addition to the record
// SK_API keeps.
constexpr const char* kSelectedLevelIndex = "SelectedLevelIndex";

// Drops the event when there is no analytics service, so callers need no check of their own.
void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent(name, parameter, value);
}

void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

bool IsWhiteSpace(char32_t c) {
    // Covers the Unicode spaces beyond ASCII too, such as the no-break space 0xA0 and the
    // ideographic space 0x3000, so a name made only of those also trims to nothing.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string Trimmed(std::string_view text) {
    std::u32string points = text::ToUtf32(text);
    auto first = std::find_if_not(points.begin(), points.end(), IsWhiteSpace);
    // The backward search stops at `first`. For text made only of spaces both iterators end up at
    // the end, and the result is empty.
    auto last = std::find_if_not(points.rbegin(), std::make_reverse_iterator(first), IsWhiteSpace).base();
    return std::u32string(first, last);
}

// Moves a bar toward its target (0..1), or sets it to 0 at once when the car lacks the bar's part.
void EaseBar(const engine::Ref<ui::Slider>& bar, const std::optional<float>& target, float deltaSeconds) {
    if (bar) bar->SetValue(SK_StatBars::Ease(bar->value(), target, deltaSeconds));
}

} // namespace

SK_MainMenuManager* SK_MainMenuManager::Instance() {
    if (!instance) instance = engine::Engine::FindFirst<SK_MainMenuManager>();
    return instance.Get();
}

// ---------------------------------------------------------------- life cycle

void SK_MainMenuManager::OnCreated() {
    const SK_Settings& settings = SK_Settings::Instance();
    engine::Time::SetTimeScale(settings.timeScale);
    audio::AudioListener::SetPause(false);
    audio::AudioListener::SetVolume(SK_OptionsManager::GetMasterVolume());

    playerCoins = SK_API::GetCoins();
    playerName = SK_API::GetPlayerName();
    selectedPlayerCarIndex = SK_API::GetVehicle();

    // The order matters: SpawnPlayer shows an entry of the list that CreateCars fills, at the
    // index read just above.
    CreateCars();
    SpawnPlayer();

    // Only a suggestion in the field: playerName stays empty, so the welcome menu still opens
    // below. OpenMenu refuses to leave that menu while the field is empty, so the suggestion also
    // lets the player go on without typing.
    if (playerName.empty() && playerNameInputField)
        playerNameInputField->SetTextWithoutNotify("Player " + std::to_string(engine::Random::Range(0, 9999)));
    // A stored name alone is not enough for the main menu; without a stored token the welcome menu
    // opens as well.
    const bool signedIn = !Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::AUTH_TOKEN).empty();
    OpenMenu(playerName.empty() || !signedIn ? welcomeMenu.Get() : mainMenu.Get());
}

void SK_MainMenuManager::OnEnabled() {
    // The handlers hold `this` and the events are not owned by the menu, so the ids are kept for
    // OnDisabled to unsubscribe with.
    _coinsChangedId = SK_API::OnPlayerCoinsChanged.Subscribe([this] { OnPlayerCoinsChanged(); });
    _nameChangedId = SK_API::OnPlayerNameChanged.Subscribe([this] { SK_API_OnPlayerNameChanged(); });
    // Captures nothing and looks the menu up at each call, so it can stay in place after this
    // manager is gone. It then gives null, or the options menu of whichever manager is found.
    Orvanta::OptionsScreens::mainMenuOptionsMenu = [] {
        SK_MainMenuManager* menu = Instance();
        return menu ? menu->optionsMenu.Get() : nullptr;
    };
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get();
        analytics && analytics->HasPendingFeedback())
        StartRoutine(ShowPendingFeedback());
    if (Orvanta::SharedCanvas* canvas = Orvanta::SharedCanvas::Instance()) canvas->SetSceneLoading(false);
    // The rate-the-app prompt has no counterpart on this platform.
    Orvanta::AdsManager::Instance().ShowBanner(services::AdPosition::Top);
}

void SK_MainMenuManager::OnDisabled() {
    SK_API::OnPlayerCoinsChanged.Unsubscribe(_coinsChangedId);
    SK_API::OnPlayerNameChanged.Unsubscribe(_nameChangedId);
}

engine::Routine SK_MainMenuManager::ShowPendingFeedback() {
    co_await engine::WaitForSeconds(2.0f);
    // The pending mark is cleared only after the form has been opened. Without a handler it stays
    // set, and the next time the menu is enabled it tries again.
    if (Orvanta::PushToFeedbackHandler* feedback = Orvanta::PushToFeedbackHandler::Instance()) {
        feedback->OpenFeedbackForm();
        if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
            analytics->SetHasPendingFeedback(false);
    }
}

void SK_MainMenuManager::OnPlayerCoinsChanged() { playerCoins = SK_API::GetCoins(); }

void SK_MainMenuManager::SK_API_OnPlayerNameChanged() { playerName = SK_API::GetPlayerName(); }

void SK_MainMenuManager::OnFrame() {
    if (currencyText) currencyText->SetText(std::to_string(playerCoins));
    if (playerNameText) playerNameText->SetText(SK_API::GetPlayerName());
    UpdateStatBars(engine::Time::deltaTime());
    // Null until LoadScene starts a load; from then on the bar follows its progress until it is
    // done.
    if (async && !async->isDone() && loadingBar) loadingBar->SetValue(async->progress());
}

void SK_MainMenuManager::UpdateStatBars(float deltaSeconds) {
    // The targets are worked out anew each frame from the shown car, so a changed part or another
    // car moves the bars without a call from elsewhere.
    const SK_StatBars::Targets stats = SK_StatBars::Of(currentPlayerCar ? currentPlayerCar->CarController() : nullptr);
    EaseBar(engine, stats.engine, deltaSeconds);
    EaseBar(handling, stats.handling, deltaSeconds);
    EaseBar(brake, stats.brake, deltaSeconds);
    EaseBar(speed, stats.speed, deltaSeconds);
    EaseBar(engineMax, stats.engineMax, deltaSeconds);
    EaseBar(handlingMax, stats.handlingMax, deltaSeconds);
    EaseBar(brakeMax, stats.brakeMax, deltaSeconds);
    EaseBar(speedMax, stats.speedMax, deltaSeconds);
}

// ---------------------------------------------------------------- screens

std::vector<engine::GameObject*> SK_MainMenuManager::Screens() const {
    // The screens OpenMenu switches off. Unset references give null entries, which it skips; a
    // screen left out of this list would stay visible beside the next one opened.
    std::vector<engine::GameObject*> screens{welcomeMenu.Get(),     mainMenu.Get(),   carSelectMenu.Get(),
                                             sceneSelectMenu.Get(), selectionMenu.Get(), onlineMenu.Get(),
                                             creditsMenu.Get(),     optionsMenu.Get(), leaderboardMenu.Get(),
                                             storeMenu.Get(),       loadingMenu.Get(), modeSelection_NEW.Get()};
    for (const auto& added : addedScreens) screens.push_back(added.Get());
    return screens;
}

void SK_MainMenuManager::OpenMenu(engine::GameObject* menu) {
    // While the welcome screen is showing with an empty name field, no other screen opens, so it
    // cannot be passed without a name.
    if (welcomeMenu && welcomeMenu->activeInHierarchy() && playerNameInputField && playerNameInputField->text().empty())
        return;
    for (engine::GameObject* screen : Screens())
        if (screen) screen->SetActive(false);
    // Null is a valid request: it closes all the screens, opens none and logs nothing.
    if (!menu) return;
    menu->SetActive(true);
    LogEvent("ScreenOpened", "ScreenName", menu->name());
}

void SK_MainMenuManager::OpenMPMenu() {
    if (onlineMenu) OpenMenu(onlineMenu.Get());
}

// ---------------------------------------------------------------- play

void SK_MainMenuManager::SelectMode(bool multiplayer) {
    SK_API::SetMultiplayer(multiplayer);
    LogEvent("PlayMode", "PlayModeType", multiplayer ? "Multiplayer" : "Offline");
}

void SK_MainMenuManager::SelectGameType(int gameType) { SK_API::SetGameType(gameType); }

bool SK_MainMenuManager::IsGameplayScene(int sceneIndex) {
    // The upper bound is exclusive: with 5 scenes in the build, index 4 can pass and 5 is refused.
    return sceneIndex >= kFirstGameplaySceneIndex && sceneIndex < engine::Engine::Get().SceneCountInBuild();
}

void SK_MainMenuManager::SelectScene(int sceneIndex) {
    if (!IsGameplayScene(sceneIndex)) {
        engine::Log::Warning("Scene " + std::to_string(sceneIndex) + " is not a gameplay scene; the chosen scene stays " +
                             std::to_string(SK_API::GetScene()));
        return;
    }
    // Stored first, because OpenScene without an index reads the scene back from SK_API. Offline
    // the choice starts the load at once; in multiplayer it is only stored.
    SK_API::SetScene(sceneIndex);
    if (!SK_API::IsMultiplayer()) OpenScene();
    // Still runs after OpenScene, since the load is asynchronous and this scene is not replaced
    // within the call.
    prefs::Prefs::SetInt(kSelectedLevelIndex, sceneIndex);
}

void SK_MainMenuManager::OpenScene() { LoadScene(SK_API::GetScene()); }

void SK_MainMenuManager::OpenScene(int sceneIndex) {
    // Checked here although LoadScene checks too, so that a refused index does not replace the
    // stored scene.
    if (!IsGameplayScene(sceneIndex)) {
        engine::Log::Warning("Scene " + std::to_string(sceneIndex) + " is not a gameplay scene; nothing is loaded");
        return;
    }
    SK_API::SetScene(sceneIndex);
    LoadScene(sceneIndex);
}

void SK_MainMenuManager::LoadScene(int sceneIndex) {
    // OpenScene without an index passes on whatever the profile holds, and this is where that
    // value is checked.
    if (!IsGameplayScene(sceneIndex)) {
        engine::Log::Warning("The stored scene " + std::to_string(sceneIndex) + " is not a gameplay scene; nothing is loaded");
        return;
    }
    Orvanta::AdsManager::Instance().ShowInterstitial();
    // Kept so that OnFrame can feed the loading bar while the load goes on in the background.
    async = engine::Engine::Get().LoadSceneAsync(sceneIndex);
    // Both forms release the address loader's scene, so no stale handle outlives the menu.
    if (Orvanta::AddressablesManager* loader = Orvanta::AddressablesManager::Instance()) loader->UnloadCurrentScene();
    if (Orvanta::SharedCanvas* canvas = Orvanta::SharedCanvas::Instance()) canvas->SetSceneLoading(true);
    OpenMenu(loadingMenu.Get());
    LogEvent("SceneOpened", "SceneIndex", std::to_string(sceneIndex));
}

// ---------------------------------------------------------------- showroom

void SK_MainMenuManager::CreateCars() {
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    // The cars share one place, since SpawnPlayer has at most one of them active at a time.
    // Without a spawn point they stand at the origin, unrotated.
    const engine::Vector3 position = spawnPoint ? spawnPoint->transform().position() : engine::Vector3::zero();
    const engine::Quaternion rotation = spawnPoint ? spawnPoint->transform().rotation() : engine::Quaternion::identity();
    for (const auto& entry : catalogue.playerCars) {
        carkit::CarController* car = carkit::VehicleSceneManager::SpawnVehicle(entry.car, position, rotation, true, false, false);
        if (!car) {
            // Keeps the list in catalogue order; the car shows as missing.
            instantiatedPlayerCars.emplace_back();
            continue;
        }
        // The loop below needs the immediate form of destroy: with a deferred one, GetComponent
        // could go on finding the same view and the loop would not end.
        engine::GameObject& object = car->gameObject();
        // A showroom car is nobody's networked car, and synchronises nothing.
        while (auto* view = object.GetComponent<net::NetworkView>()) engine::Engine::DestroyImmediate(view);
        // The hook is a static member of the gameplay manager, so it can be used here without a
        // manager in the menu scene.
        if (SK_GameplayManager::seams.removeCarSync) SK_GameplayManager::seams.removeCarSync(object);
        // The garage may change a car in the frame it is shown: its stored loadout must be on it by then,
        // not a moment later, or a change made first is lost to it.
        if (auto* customizer = object.GetComponentInChildren<VHX_Customizer>(true))
            customizer->initializeMethod = VHX_Customizer::InitializeMethod::WhenEnabled;
        instantiatedPlayerCars.emplace_back(&object);
        // The car starts hidden. SpawnPlayer switches one on, and with that comes the customizer's
        // set-up as chosen above.
        object.SetActive(false);
        if (carkit::VehicleLights* lights = car->lights()) lights->lowBeamHeadLightsOn = headlightsEnabled;
    }
}

void SK_MainMenuManager::SpawnPlayer() {
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    const SK_PlayerCars::SelectablePlayerCars* entry = catalogue.At(selectedPlayerCarIndex);
    if (!entry) {
        // An index outside the catalogue is clamped and looked up again. If that finds nothing
        // either, there is no car to show and the screen stays as it is.
        selectedPlayerCarIndex = catalogue.ClampIndex(selectedPlayerCarIndex, "Shown car index");
        entry = catalogue.At(selectedPlayerCarIndex);
        if (!entry) return;
    }
    // A free car is unlocked as soon as it is shown, ahead of the ownership test, so it is offered
    // for selection and not for sale.
    if (entry->price <= 0) SK_API::UnlockCar(selectedPlayerCarIndex);
    const bool owned = SK_API::IsOwned(selectedPlayerCarIndex);
    if (owned) {
        if (priceText) priceText->SetText(std::string());
        Show(buyCarButton, false);
        Show(modCarPanel, true);
        // Two different things: the profile holds the car chosen for the race, while
        // selectedPlayerCarIndex is the one on show. Browsing changes only the second, and
        // SelectCar copies it to the first.
        const bool selected = SK_API::GetVehicle() == selectedPlayerCarIndex;
        Show(selectCarButton, !selected);
        Show(selectedButton, selected);
    } else {
        Show(buyCarButton, true);
        Show(selectCarButton, false);
        Show(modCarPanel, false);
        Show(selectedButton, false);
        if (priceText) priceText->SetText(SK_Numbers::F0(static_cast<float>(entry->price)));
    }
    // The lock follows the buy button, which was just set from ownership; in a scene without that
    // button, ownership decides directly.
    Show(lockedImage, buyCarButton ? buyCarButton->activeSelf() : !owned);

    for (auto& car : instantiatedPlayerCars)
        if (car) car->SetActive(false);
    // Cleared first, so that a car that failed to spawn does not leave the previous one as the
    // current car. The spawned list has a slot for each catalogue entry, empty where the spawn
    // failed, so one index serves both.
    currentPlayerCar = nullptr;
    if (selectedPlayerCarIndex < static_cast<int>(instantiatedPlayerCars.size())) {
        if (engine::GameObject* shown = instantiatedPlayerCars[selectedPlayerCarIndex].Get()) {
            shown->SetActive(true);
            currentPlayerCar = shown->GetComponent<SK_PlayerManager>();
        }
    }
    // With no controller the previously registered car is removed instead. That path uses Instance
    // rather than GetOrCreate, so no vehicle scene manager is made just to forget a car.
    carkit::CarController* controller = currentPlayerCar ? currentPlayerCar->CarController() : nullptr;
    if (controller)
        carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(*controller, false, false);
    else if (carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance())
        vehicles->DeRegisterPlayerVehicle();
    // Another car: the garage starts with every panel closed.
    if (SK_ModHandler* garage = SK_ModHandler::Instance()) garage->ChooseClass(nullptr);
}

void SK_MainMenuManager::SelectPrevious() {
    const int last = SK_PlayerCars::Instance().Count() - 1;
    // Browsing wraps round: with 4 cars `last` is 3, so stepping back from 0 shows car 3, and
    // SelectNext goes from 3 to 0.
    selectedPlayerCarIndex = selectedPlayerCarIndex <= 0 ? last : selectedPlayerCarIndex - 1;
    SpawnPlayer();
}

void SK_MainMenuManager::SelectNext() {
    const int last = SK_PlayerCars::Instance().Count() - 1;
    selectedPlayerCarIndex = selectedPlayerCarIndex >= last ? 0 : selectedPlayerCarIndex + 1;
    SpawnPlayer();
}

void SK_MainMenuManager::SelectCar() {
    // Expects an owned car, for which SpawnPlayer shows the select button. The second call to
    // SpawnPlayer then swaps that button for the selected mark.
    SK_API::SetVehicle(selectedPlayerCarIndex);
    SpawnPlayer();
}

void SK_MainMenuManager::BuyCar() {
    const SK_PlayerCars::SelectablePlayerCars* entry = SK_PlayerCars::Instance().At(selectedPlayerCarIndex);
    if (!entry) return;
    const std::string name(entry->CarName());
    const int balance = SK_API::GetCoins();
    // A balance equal to the price is enough: 5000 coins buy a car that costs 5000.
    if (balance >= entry->price) {
        SK_API::UnlockCar(selectedPlayerCarIndex);
        SK_API::ConsumeCoins(entry->price);
        LogEvent("CarBuySuccess", "CarName", name);
        // Refreshes the buttons for the car now owned. Buying does not choose it for the race;
        // that still takes SelectCar.
        SpawnPlayer();
        return;
    }
    if (SK_UIInformer* banner = SK_UIInformer::Instance.Get())
        banner->Info(NotEnoughCoinsText(entry->price, balance));
    LogEvent("CarBuyFailed", "CarName", name);
}

std::string SK_MainMenuManager::NotEnoughCoinsText(int price, int balance) {
    // Widened before the subtraction, so a large price and a negative balance cannot overflow an
    // int. A price of 5000 with a balance of 3200 gives 1800.
    return "Not Enough Coins! You have to earn " + std::to_string(static_cast<long long>(price) - balance) +
           " more coins to buy this vehicle";
}

// ---------------------------------------------------------------- player name

std::string SK_MainMenuManager::FinalPlayerName(std::string_view typed) {
    std::string name = text::FromUtf32(Trimmed(typed));
    // Names of up to three UTF-16 units get a suffix: "Al" becomes "Al_1234", while "Alex" stays.
    // Text that is empty after trimming becomes "Player_5346".
    if (text::Utf16Length(name) <= 3) name = name.empty() ? "Player_5346" : name + "_1234";
    std::u32string points = text::ToUtf32(name);
    // The limit counts UTF-16 units but the cut falls between code points. A character above
    // 0xFFFF costs two units, so with one unit left it is dropped whole and not split into half a
    // pair.
    std::size_t units = 0, kept = 0;
    for (; kept < points.size(); ++kept) {
        units += points[kept] > 0xFFFF ? 2 : 1;
        if (units > static_cast<std::size_t>(kMaxPlayerNameUnits)) break;
    }
    points.resize(kept);
    return text::FromUtf32(points);
}

void SK_MainMenuManager::SetPlayerName() {
    const std::string name = FinalPlayerName(playerNameInputField ? playerNameInputField->text() : std::string());
    // Shows the player the final form of the name. It also means the field is not empty when
    // OpenMenu tests it below, so the welcome screen can close.
    if (playerNameInputField) playerNameInputField->SetText(name);
    SK_API::SetPlayerName(name);
    playerName = name;
    if (playerNameText) playerNameText->SetText(name);
    // The service gets exactly the stored name; the request runs on the manager, which outlives the
    // welcome screen.
    StartRoutine(Orvanta::WebServiceClient::ChangeName(name));
    OpenMenu(mainMenu.Get());
    LogEvent("PlayerNameChanged", "NewName", name);
}

// ---------------------------------------------------------------- debug controls

void SK_MainMenuManager::Quit() {
    // A failed save is logged but does not hold up quitting.
    if (!prefs::Prefs::Save()) engine::Log::Error("The preference store could not be saved before quitting");
    engine::Engine::Get().RequestQuit();
}

void SK_MainMenuManager::DeletePlayerPrefs() {
    // The emptied store is saved before the active scene is loaded again, so the menu is created
    // anew from what is stored now.
    prefs::Prefs::DeleteAll();
    if (!prefs::Prefs::Save()) engine::Log::Error("The emptied preference store could not be saved");
    engine::Engine::Get().LoadScene(engine::Engine::Get().GetActiveScene().buildIndex());
}

void SK_MainMenuManager::AddMoney() { SK_API::AddCoins(10000); }
