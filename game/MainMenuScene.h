#pragma once
#include <string_view>

namespace engine {
class Engine;
class Scene;
}

namespace game {

// The main menu scene: the showroom of every catalogue car on a floor under the orbiting camera, and
// the menu canvas with its twelve screens. Every button is reached by the object path of its screen:
//   Main Menu Canvas
//     TopBar: Coins, PlayerName
//     WelcomeMenu: NameField, ConfirmButton                     (first start: no name or no sign-in)
//     MainMenu: PreviousButton, NextButton, Price, BuyButton, SelectButton, SelectedButton,
//               LockedImage/WatchAdButton, ModCarPanel/GarageButton, Stats/{Engine, Handling, Brake, Speed, EngineMax,
//               HandlingMax, BrakeMax, SpeedMax}, DragArea,
//               PlayButton, ShopButton, OptionsButton, LeaderboardButton, CreditsButton, QuitButton,
//               CharacterButton
//     CharacterMenu: the on-foot character's choice (see CharacterMenu.h)
//     GarageMenu: the garage (see MenuGaragePanels.h), Back
//     PlayModeMenu: OfflineButton, OnlineButton, BackButton
//     GameTypeMenu: FreeRideButton, BackButton
//     SceneSelectMenu: Levels/<one button per gameplay scene>, BackButton
//     OnlineMenu: the play-mode choice and the lobby (see LobbyPanels.h)
//     StoreMenu: RewardedAdPanel/WatchAdButton, Packs/<one button per coin pack>,
//                PurchaseConfirmation/Price, PurchaseConfirmation/Buttons/{ConfirmButton, CancelButton},
//                BackButton
//     OptionsMenu: Panel (the options controls, see MenuOptionsPanel.h), Debug/{AddMoneyButton,
//                  DeletePrefsButton}, BackButton
//     LeaderboardMenu: List/Content, BackButton
//     CreditsMenu: Text, BackButton
//     LoadingMenu: LoadingBar
// The showroom cars are root objects named after their models; the one shown is the active one. The
// main camera orbits it, turned by drags on the showroom's drag area.
class MainMenuScene {
public:
    static constexpr std::string_view kCanvas = "Main Menu Canvas";
    static constexpr const char* kLeaderboardRowTemplate = "UI/Leaderboard Item";
    static constexpr const char* kDesertPlaza = "Desert Plaza"; // the gameplay scene's level button

    static void Build(engine::Scene& scene);
    // Registers the scene at the main menu's build index under the main menu's address, where the
    // address loader finds it, and the leaderboard row template.
    static void Register(engine::Engine& engine);
};

} // namespace game
