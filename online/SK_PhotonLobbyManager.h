#pragma once
#include "online/PlayModeType.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkScript.h"
#include "platform/net/Room.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace ui {
class Image;
class InputField;
class Text;
class Toggle;
}
namespace net {
class NetworkView;
}
class SK_UI_PlayerListLine;

// The main menu's online front door: connects to the room service under the player's name, joins the
// lobby and runs the chosen mode (quick match, the room list, room creation); lists rooms, creates
// public and private rooms and joins by name; in a room takes over its game type and scene, keeps the
// player lines with their ready flags and the master's start and kick, and starts the shared level that
// the other players follow: a quick-match room at once, any other room from the room panel's start
// button. Connection state and failures go to the message banner. Main thread only.
// The room list and creation are in SK_PhotonLobbyManager_Rooms.cpp, the room panel in
// SK_PhotonLobbyManager_RoomPanel.cpp.
class SK_PhotonLobbyManager final : public net::NetworkScript {
public:
    static constexpr int kLobbyViewId = 1; // the scene view the kick call travels on
    static constexpr const char* kRoomListLineTemplate = "UI/Room List Line";
    static constexpr const char* kPlayerListLineTemplate = "UI/Player List Line";

    // The first lobby manager of the loaded scenes, looked up again once the cached one is gone.
    static SK_PhotonLobbyManager* Instance();

    // ---- connection and dispatch
    engine::Ref<ui::Text> connectionStatusText, totalOnlinePlayersText;
    engine::Ref<engine::GameObject> connectingPanel, loginPanel, selectionPanel, sceneSelectionPanel, createRoomPanel,
        creatingRoomPanel, joinRandomRoomPanel, joiningPanel, roomListPanel, playerListPanel, joiningRoomPanel,
        leavingRoomPanel;

    void LoginButton(PlayModeType playModeType);
    void ConnectMasterServer();
    void OpenMenu(engine::GameObject* panel);
    engine::Routine QuickMatchingButton();
    engine::Routine ShowRoomsButton();
    void StartGameButton();
    // "Auto" clears the fixed region, any other option text sets it; used at the next connection.
    void SelectRegion(const std::string& optionText);
    void BackButton();
    void CancelButton();
    void DisconnectButton();
    void LeaveRoom();
    void LeaveLobby();
    void JoinLobby();
    PlayModeType playModeType() const { return _playModeType; }

    // The build's scenes by index (file names without extension); set by the game's scene registry.
    static void SetBuildScenes(std::vector<std::string> names);
    static std::optional<std::string> GetSceneNameByIndex(int sceneIndex);
    static int GetSceneIndexByName(const std::string& sceneName);
    static std::string GetGameTypeName(int gameTypeIndex);

    // ---- room list, creation and private rooms
    engine::Ref<ui::InputField> roomNameInput, _createPrivateRoomPasswordInputField, _joinPrivateRoomPasswordInputField;
    engine::Ref<ui::Toggle> _privateRoomToggle;
    engine::Ref<engine::GameObject> _passwordArea, roomListContent, noActiveRooms, privateRoomPasswordDialog;
    std::vector<engine::Ref<ui::Toggle>> maxPlayersToggles; // named "2" to "7"
    bool randomizeRoomName = true;
    int currentMaxPlayers = 4;
    bool _isPrivateRoom = false;
    std::string lastRoomName;
    std::map<std::string, net::RoomInfo> cachedRoomList;
    std::map<std::string, engine::Ref<engine::GameObject>> roomListEntries;

    void SetMaxPlayersByToggle(const ui::Toggle& toggle);
    // The trimmed password when it passes the rule (6 to 8 letters or digits); none, with a warning, else.
    static std::optional<std::string> GetRoomPassword(const std::string& typed);
    static bool IsPasswordValidForPrivateRoom(const std::string& typed) { return GetRoomPassword(typed).has_value(); }
    void CreateRoomButton();
    void JoinToRoom(const std::string& roomName);
    void JoinPrivateRoom() { JoinToRoom(lastRoomName); }
    void OpenPrivateRoomDialog(const std::string& roomName);

    // ---- room panel
    engine::Ref<engine::GameObject> readyButton, startGameButton, readyInfo, playerListContent, kickPlayerPanel;
    engine::Ref<ui::Image> readyOnImage;
    engine::Color readyOnColor{0.2f, 0.8f, 0.2f, 1.0f};
    std::map<int, engine::Ref<SK_UI_PlayerListLine>> playerListEntries; // by actor number
    std::vector<net::Player> playersInRoom;
    std::string kickPlayerName;
    int kickPlayerActor = -1;

    void ReadyButton();
    void CheckButtonsInRoom();
    struct LineState {
        std::string name;
        bool ready = false;
    };
    // The start rule: the master alone; with game type 1 only once every named line is ready and the
    // room holds more than one player.
    static bool StartButtonShown(bool isMaster, int gameType, const std::vector<LineState>& lines, int playerCount);
    void UpdatePlayerListView(const std::vector<net::Player>& players);
    void ClearPlayerListView();
    void KickPlayerPanel(const std::string& playerName, int actorNumber);
    void KickPlayer();
    void KickPlayerRPC(const std::string& playerName, int senderActor);

    // ---- callbacks
    void OnMasterReached() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnLobbyJoined() override;
    void OnLobbyLeft() override;
    void OnRoomListChanged(const std::vector<net::RoomInfo>& rooms) override;
    void OnRoomCreateFailed(const net::ServiceError& error) override;
    void OnRoomJoined() override;
    void OnRoomJoinFailed(const net::ServiceError& error) override;
    void OnRandomRoomJoinFailed(const net::ServiceError& error) override;
    void OnRoomLeft() override;
    void OnKickedFromRoom() override;
    void OnPlayerJoined(const net::Player& player) override;
    void OnPlayerLeft(const net::Player& player) override;
    void OnRoomPropertiesChanged(const net::Properties& changed) override;
    void OnPlayerPropertiesChanged(const net::Player& player, const net::Properties& changed) override;
    void OnMasterChanged(const net::Player& newMaster) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    static inline engine::Ref<SK_PhotonLobbyManager> instance;

    void Dispatch();
    void JoinLobbyIfOutside();
    void SetReady(bool ready);
    bool PasswordMatches() const;
    void RefreshPlayerList();
    void ClearRoomList();
    void RebuildRoomList();
    void EnableRoomShare();
    void DisableRoomShare();
    std::vector<engine::GameObject*> Panels() const;

    PlayModeType _playModeType = PlayModeType::QuickPlay;
    bool _dispatchPending = false; // the stored mode runs once per login
    bool _quickMatching = false;   // the room being joined comes from the quick match
    bool _roomShareStarted = false;
    std::vector<int> _toggleListeners;
};
