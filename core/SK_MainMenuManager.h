#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class SceneLoad;
}
namespace ui {
class InputField;
class Slider;
class Text;
}
class SK_PlayerManager;
class SK_UI_StoreItemButton;

// The one manager of the main menu scene: switches its twelve screens, applies the player name of the
// welcome screen, keeps the showroom (an inactive copy of every catalogue car, the selected one shown),
// steps through the cars, buys and selects them, draws the shown car's eight stat bars, and starts play:
// offline it loads the chosen gameplay scene by build index behind the loading screen, online it only
// stores the choices. The coin store and the rewarded car unlock live here too
// (SK_MainMenuManager_Shop.cpp). Main thread only.
class SK_MainMenuManager final : public engine::Script {
public:
    // Gameplay scenes have build indices from here on (the first scene is 0, the main menu 1).
    static constexpr int kFirstGameplaySceneIndex = 2;
    // Names of more UTF-16 units are cut (a pair is never split): what the web service and every
    // label take comfortably.
    static constexpr int kMaxPlayerNameUnits = 20;

    static SK_MainMenuManager* Instance();

    // ---- showroom state
    std::vector<engine::Ref<engine::GameObject>> instantiatedPlayerCars; // catalogue order
    engine::Ref<SK_PlayerManager> currentPlayerCar;                      // the shown car's drift scorer
    int playerCoins = 0;
    std::string playerName;
    int selectedPlayerCarIndex = 0;

    // ---- scene data
    engine::Ref<engine::GameObject> spawnPoint; // where every showroom car stands
    engine::Ref<engine::GameObject> welcomeMenu, mainMenu, carSelectMenu, sceneSelectMenu, selectionMenu, onlineMenu,
        creditsMenu, optionsMenu, leaderboardMenu, storeMenu, loadingMenu, modeSelection_NEW;
    // Screens that other parts of the menu add beside the twelve above (the character screen):
    // opening any screen hides them too.
    std::vector<engine::Ref<engine::GameObject>> addedScreens;
    engine::Ref<ui::Text> currencyText, playerNameText, priceText, storeItemPriceText;
    engine::Ref<engine::GameObject> buyCarButton, selectCarButton, selectedButton, modCarPanel, lockedImage;
    engine::Ref<engine::GameObject> purchaseConfirmationMenu, storeConfirmationButtons;
    // The shown car now, and at full upgrade; each runs from 0 to 1.
    engine::Ref<ui::Slider> engine, handling, brake, speed, engineMax, handlingMax, brakeMax, speedMax;
    std::shared_ptr<engine::SceneLoad> async; // the gameplay scene load under way
    engine::Ref<ui::Slider> loadingBar;
    engine::Ref<ui::InputField> playerNameInputField;
    bool headlightsEnabled = true;
    engine::Ref<engine::GameObject> leaderboard;
    engine::Ref<SK_UI_StoreItemButton> lastSelectedStoreItem;

    // ---- screens
    // Hides every screen, then shows `menu` (none: all stay hidden). Refused while the welcome screen is
    // up with an empty name field.
    void OpenMenu(engine::GameObject* menu);
    void OpenMPMenu();

    // ---- play
    void SelectMode(bool multiplayer);
    // Stores the scene; offline it loads it at once. An index that is not a gameplay scene (a room's
    // scene this build lacks, say) is refused with a warning and the stored scene is kept.
    void SelectScene(int sceneIndex);
    // Loads the stored scene (refused with a warning when it is not a gameplay scene).
    void OpenScene();
    // The button form: stores the scene, then loads it as above.
    void OpenScene(int sceneIndex);
    void SelectGameType(int gameType);
    static bool IsGameplayScene(int sceneIndex);

    // ---- showroom
    void SelectPrevious();
    void SelectNext();
    void SelectCar();
    void BuyCar();
    // The banner of a car bought without enough coins.
    static std::string NotEnoughCoinsText(int price, int balance);
    // Shows the car at selectedPlayerCarIndex with the buttons its ownership calls for.
    void SpawnPlayer();

    // ---- player name
    // The name a typed text becomes: trimmed of white space; 3 UTF-16 units or fewer become
    // "Player_5346" (nothing typed) or the text followed by "_1234"; then cut to kMaxPlayerNameUnits.
    static std::string FinalPlayerName(std::string_view typed);
    // The welcome screen's confirm: the final name into the field, the profile and the labels, the
    // same text to the web service, then the main screen.
    void SetPlayerName();

    // ---- scene controls without a caller in code (debug buttons)
    // Saves the preference store, then ends the run.
    void Quit();
    void DeletePlayerPrefs();
    void AddMoney();

    // ---- coin store and rewarded unlock (SK_MainMenuManager_Shop.cpp)
    void AttemptPurchaseStoreItem(SK_UI_StoreItemButton& item);
    void ConfirmPurchaseStoreItem();
    void CancelPurchaseStoreItem();
    // A rewarded ad that unlocks the car shown when it was asked for.
    void WatchAd();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    static inline engine::Ref<SK_MainMenuManager> instance;

    void CreateCars();
    void UpdateStatBars(float deltaSeconds);
    void LoadScene(int sceneIndex);
    void OnPlayerCoinsChanged();
    void SK_API_OnPlayerNameChanged();
    engine::Routine ShowPendingFeedback();
    std::vector<engine::GameObject*> Screens() const;

    int _coinsChangedId = 0;
    int _nameChangedId = 0;
};
