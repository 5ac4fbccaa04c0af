#pragma once

namespace engine {
class Engine;
class GameObject;
}
class SK_MainMenuManager;

namespace game {

// The main menu's online screen (under OnlineMenu):
//   PlayMode: QuickPlayButton, JoinRoomButton, CreateRoomButton, OfflineButton, ContinueButton, BackButton
//   Lobby (the lobby manager, enabled while shown): ConnectionStatus, OnlinePlayers, and its panels
//     ConnectingPanel/CancelButton, LoginPanel/{Text, RetryButton, BackButton},
//     SelectionPanel/{QuickPlayButton, RoomListButton, CreateRoomButton, DisconnectButton},
//     SceneSelectionPanel/{Levels/<one button per gameplay scene>, BackButton},
//     CreateRoomPanel/{RoomName, PrivateToggle, PasswordArea/Password, MaxPlayers/{2..7}, CreateButton, BackButton},
//     CreatingRoomPanel, JoinRandomRoomPanel, JoiningPanel, RoomListPanel/{List/Content, NoActiveRooms, BackButton},
//     PlayerListPanel/{Players, ReadyButton, StartGameButton, ReadyInfo, LeaveButton}, JoiningRoomPanel,
//     LeavingRoomPanel, PasswordDialog/{Password, JoinButton, CancelButton}, KickPlayerPanel/{Text, ConfirmButton,
//     CancelButton}
// Room list lines: Name, Map, GameType, Players, Lock, JoinButton. Player lines: Name, Ready, KickButton.
class LobbyPanels {
public:
    LobbyPanels() = delete;
    // Fills `online`; returns the play-mode screen, which the menu shows each time the screen opens.
    static engine::GameObject& Build(engine::GameObject& online, SK_MainMenuManager& menu);
    // The online screen opens on the play-mode choice.
    static void ShowPlayMode(engine::GameObject& online);
    static void RegisterTemplates(engine::Engine& engine);
};

} // namespace game
