/*
 * Builds the menu's online screen as two sibling nodes: the play-mode choice and the lobby with
 * its panels. The lobby manager component sits on the lobby node, and the panel builders store
 * each panel, text and input they make in its fields, so it can switch between them later. Clicks
 * travel the other way, through closures that call the manager's methods. The lobby node stays
 * inactive during building, and the menu's own mode and game-type screens have to exist first
 * because they are read here. List rows are not built with the screen but registered as templates.
 */
#include "game/LobbyPanels.h"

#include "core/SK_MainMenuManager.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "game/UiBuild.h"
#include "online/PlayModeButtonController.h"
#include "online/SK_PhotonLobbyManager.h"
#include "online/SK_UI_PlayerListLine.h"
#include "online/SK_UI_RoomListLine.h"
#include "online/SelectPlayModeScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "shell/AddressablesManager.h"
#include "shell/Constants.h"

#include <functional>
#include <string>

namespace game {
namespace {

using engine::GameObject;
using Lobby = SK_PhotonLobbyManager;

// A button handler of the lobby; a handle, so a click after the lobby is gone does nothing.
std::function<void()> LobbyCall(Lobby& lobby, std::function<void(Lobby&)> action) {
    // Both captures are held by value, since the button keeps this closure long after LobbyCall
    // has returned.
    return [target = engine::Ref<Lobby>(&lobby), action = std::move(action)] {
        if (Lobby* live = target.Get()) action(*live);
    };
}

// Makes an image-backed input that accepts up to `limit` characters: 32 for the room name, 8 for a
// password.
ui::InputField& Field(const std::string& name, GameObject& parent, int limit) {
    GameObject& field = UiBuild::Node(name, parent);
    field.AddComponent<ui::Image>();
    auto& input = field.AddComponent<ui::InputField>();
    input.SetCharacterLimit(limit);
    return input;
}

// The panel starts inactive, and its handle goes into the manager's field passed as `field`, which
// is how OpenMenu calls and the manager reach it. With a null `text` no label is made, which suits
// panels that hold controls instead of a message.
GameObject& Panel(const char* name, GameObject& lobby, engine::Ref<GameObject>& field, const char* text = nullptr) {
    GameObject& panel = UiBuild::Node(name, lobby, false);
    field = &panel;
    if (text) UiBuild::Label("Text", panel, text);
    return panel;
}

// No click handler is attached here. The controller sits on the button's own object and carries
// the mode, and the returned reference goes into the chooser's list.
PlayModeButtonController& ModeButton(const char* name, GameObject& parent, const char* caption, PlayModeType mode) {
    ui::Button& button = UiBuild::Button(name, parent, caption);
    auto& controller = button.gameObject().AddComponent<PlayModeButtonController>();
    controller._modeType = mode;
    return controller;
}

// Puts the chooser on the screen itself and fills its references to the buttons and to the three
// screens it can lead to.
void BuildPlayMode(GameObject& screen, GameObject& lobbyScreen, SK_MainMenuManager& menu) {
    auto& chooser = screen.AddComponent<SelectPlayModeScreen>();
    chooser._buttons = {&ModeButton("QuickPlayButton", screen, "Quick play", PlayModeType::QuickPlay),
                        &ModeButton("JoinRoomButton", screen, "Join a room", PlayModeType::JoinRoom),
                        &ModeButton("CreateRoomButton", screen, "Create a room", PlayModeType::CreateRoom),
                        &ModeButton("OfflineButton", screen, "Offline", PlayModeType::Offline)};
    chooser._continueButton = &UiBuild::Button("ContinueButton", screen, "Continue");
    chooser._backButton = &UiBuild::Button("BackButton", screen, "Back");
    // Both menu fields are read once, here, so the menu must have built those screens before
    // LobbyPanels::Build runs. Despite its name, `_mainMenuScreen` receives the offline/online
    // choice, the screen one step back from this one.
    chooser._mainMenuScreen = menu.modeSelection_NEW;
    chooser._multiplayerScreen = &lobbyScreen;
    chooser._offlineScreen = menu.selectionMenu;
}

// Covers the states before a room is chosen: connecting, not connected, and connected with a
// choice of what to do. `playMode` is needed only by the login panel's way back.
void BuildConnectionPanels(GameObject& root, Lobby& lobby, GameObject& playMode) {
    GameObject& connecting = Panel("ConnectingPanel", root, lobby.connectingPanel, "Connecting...");
    UiBuild::Button("CancelButton", connecting, "Cancel", LobbyCall(lobby, [](Lobby& l) { l.CancelButton(); }));
    GameObject& login = Panel("LoginPanel", root, lobby.loginPanel, "Not connected to the room service");
    // playModeType() is asked at the click, not while building, so a retry uses the mode the lobby
    // holds at that moment.
    UiBuild::Button("RetryButton", login, "Connect",
                    LobbyCall(lobby, [](Lobby& l) { l.LoginButton(l.playModeType()); }));
    // Back to the play-mode choice; the menu works offline from there.
    UiBuild::Button("BackButton", login, "Back",
                    [root = engine::Ref<GameObject>(&root), mode = engine::Ref<GameObject>(&playMode)] {
                        // The two nodes are siblings, so each is switched on its own. Hiding
                        // `root` also disables the lobby manager that sits on it.
                        if (GameObject* m = mode.Get()) m->SetActive(true);
                        if (GameObject* r = root.Get()) r->SetActive(false);
                    });
    // These buttons use the same LoginButton entry as the retry, but each passes a fixed mode
    // instead of the lobby's current one.
    GameObject& selection = Panel("SelectionPanel", root, lobby.selectionPanel);
    UiBuild::Button("QuickPlayButton", selection, "Quick play",
                    LobbyCall(lobby, [](Lobby& l) { l.LoginButton(PlayModeType::QuickPlay); }));
    UiBuild::Button("RoomListButton", selection, "Rooms",
                    LobbyCall(lobby, [](Lobby& l) { l.LoginButton(PlayModeType::JoinRoom); }));
    UiBuild::Button("CreateRoomButton", selection, "Create a room",
                    LobbyCall(lobby, [](Lobby& l) { l.LoginButton(PlayModeType::CreateRoom); }));
    UiBuild::Button("DisconnectButton", selection, "Disconnect", LobbyCall(lobby, [](Lobby& l) { l.DisconnectButton(); }));
}

// Hosting takes two panels in a row: pick a level, then fill in the room form. Both Back buttons
// return to the selection panel, so leaving the form skips the level choice.
void BuildCreatePanels(GameObject& root, Lobby& lobby) {
    GameObject& scenes = Panel("SceneSelectionPanel", root, lobby.sceneSelectionPanel);
    GameObject& levels = UiBuild::Node("Levels", scenes);
    // The level is stored on the menu manager before the form opens. If there is no menu instance
    // the choice is skipped, yet the form still opens.
    UiBuild::Button(MainMenuScene::kDesertPlaza, levels, MainMenuScene::kDesertPlaza, LobbyCall(lobby, [](Lobby& l) {
                        if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->SelectScene(GameplaySceneIndex);
                        l.OpenMenu(l.createRoomPanel.Get());
                    }));
    UiBuild::Button("BackButton", scenes, "Back", LobbyCall(lobby, [](Lobby& l) { l.OpenMenu(l.selectionPanel.Get()); }));

    GameObject& create = Panel("CreateRoomPanel", root, lobby.createRoomPanel);
    lobby.roomNameInput = &Field("RoomName", create, 32);
    lobby._privateRoomToggle = &UiBuild::Toggle("PrivateToggle", create, "Private");
    // The area starts hidden and holds the password field as its child, so showing or hiding this
    // one node covers the field too.
    GameObject& area = UiBuild::Node("PasswordArea", create, false);
    lobby._passwordArea = &area;
    // Keep this limit equal to the join dialog's. A longer password allowed here could not be
    // typed in full there.
    lobby._createPrivateRoomPasswordInputField = &Field("Password", area, 8);
    GameObject& max = UiBuild::Node("MaxPlayers", create);
    auto& group = max.AddComponent<ui::ToggleGroup>();
    // Counting in characters gives each toggle a one-digit name and caption. The list runs in
    // ascending order: index 0 is "2" and index 5 is "7". The loop cannot go past '9', because the
    // next character is not a digit. The shared group ties the six toggles together as one choice.
    for (char n = '2'; n <= '7'; ++n) lobby.maxPlayersToggles.emplace_back(&UiBuild::Toggle(std::string(1, n), max, std::string(1, n), &group));
    UiBuild::Button("CreateButton", create, "Create", LobbyCall(lobby, [](Lobby& l) { l.CreateRoomButton(); }));
    UiBuild::Button("BackButton", create, "Back", LobbyCall(lobby, [](Lobby& l) { l.OpenMenu(l.selectionPanel.Get()); }));
    Panel("CreatingRoomPanel", root, lobby.creatingRoomPanel, "Creating the room...");
}

// Covers finding, joining, waiting in and leaving a room, plus two dialogs laid beside the panels.
// The room and player lists are left empty here; only their content nodes are handed to the
// manager.
void BuildRoomPanels(GameObject& root, Lobby& lobby) {
    Panel("JoinRandomRoomPanel", root, lobby.joinRandomRoomPanel, "Finding a room...");
    Panel("JoiningPanel", root, lobby.joiningPanel, "Joining...");
    GameObject& list = Panel("RoomListPanel", root, lobby.roomListPanel);
    GameObject& rooms = UiBuild::Node("List", list);
    lobby.roomListContent = &UiBuild::Node("Content", rooms);
    lobby.noActiveRooms = &UiBuild::Label("NoActiveRooms", list, "No active rooms").gameObject();
    UiBuild::Button("BackButton", list, "Back", LobbyCall(lobby, [](Lobby& l) { l.OpenMenu(l.selectionPanel.Get()); }));

    GameObject& players = Panel("PlayerListPanel", root, lobby.playerListPanel);
    lobby.playerListContent = &UiBuild::Node("Players", players);
    ui::Button& ready = UiBuild::Button("ReadyButton", players, "Ready", LobbyCall(lobby, [](Lobby& l) { l.ReadyButton(); }));
    // The manager gets the button's object and, separately, its image, so both the button and its
    // look can be changed.
    lobby.readyButton = &ready.gameObject();
    lobby.readyOnImage = ready.gameObject().GetComponent<ui::Image>();
    lobby.startGameButton =
        &UiBuild::Button("StartGameButton", players, "Start", LobbyCall(lobby, [](Lobby& l) { l.StartGameButton(); })).gameObject();
    lobby.readyInfo = &UiBuild::Label("ReadyInfo", players, "Every player must be ready").gameObject();
    UiBuild::Button("LeaveButton", players, "Leave", LobbyCall(lobby, [](Lobby& l) { l.LeaveRoom(); }));
    Panel("JoiningRoomPanel", root, lobby.joiningRoomPanel, "Joining the room...");
    Panel("LeavingRoomPanel", root, lobby.leavingRoomPanel, "Leaving the room...");

    GameObject& dialog = UiBuild::Node("PasswordDialog", root, false);
    lobby.privateRoomPasswordDialog = &dialog;
    lobby._joinPrivateRoomPasswordInputField = &Field("Password", dialog, 8);
    UiBuild::Button("JoinButton", dialog, "Join", LobbyCall(lobby, [](Lobby& l) { l.JoinPrivateRoom(); }));
    // Cancelling only hides the dialog; the lobby is not called. The handle covers a click that
    // arrives after the dialog is destroyed.
    UiBuild::Button("CancelButton", dialog, "Cancel", [d = engine::Ref<GameObject>(&dialog)] {
        if (GameObject* live = d.Get()) live->SetActive(false);
    });

    GameObject& kick = UiBuild::Node("KickPlayerPanel", root, false);
    lobby.kickPlayerPanel = &kick;
    UiBuild::Label("Text", kick, "");
    // KickPlayer gets no argument, so the player to remove has to come from the lobby's own state,
    // not from this panel.
    UiBuild::Button("ConfirmButton", kick, "Kick", LobbyCall(lobby, [](Lobby& l) { l.KickPlayer(); }));
    UiBuild::Button("CancelButton", kick, "Cancel", [k = engine::Ref<GameObject>(&kick)] {
        if (GameObject* live = k.Get()) live->SetActive(false);
    });
}

// Fills the root of one room row. The lock starts hidden and the texts empty, and the Join button
// is handed to the line without a click handler.
void BuildRoomListLine(GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto& line = root.AddComponent<SK_UI_RoomListLine>();
    line.RoomNameText = &UiBuild::Label("Name", root, "");
    line.MapText = &UiBuild::Label("Map", root, "");
    line.GameTypeText = &UiBuild::Label("GameType", root, "");
    line.PlayersText = &UiBuild::Label("Players", root, "");
    line.lockIcon = &UiBuild::Node("Lock", root, false);
    line.JoinRoomButton = &UiBuild::Button("JoinButton", root, "Join");
}

// Fills the root of one player row. Its captions already describe an empty, unready seat, so a row
// reads correctly before any player is assigned.
void BuildPlayerListLine(GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto& line = root.AddComponent<SK_UI_PlayerListLine>();
    line.PlayerNameText = &UiBuild::Label("Name", root, "Waiting Player...");
    line.PlayerReadyText = &UiBuild::Label("Ready", root, "Not Ready");
    // The row itself handles the click, through a handle, because rows can go away while the lobby
    // lives on.
    ui::Button& kick = UiBuild::Button("KickButton", root, "Kick", [l = engine::Ref<SK_UI_PlayerListLine>(&line)] {
        if (SK_UI_PlayerListLine* live = l.Get()) live->KickPlayer();
    });
    line.kickButton = &kick.gameObject();
}

} // namespace

GameObject& LobbyPanels::Build(GameObject& online, SK_MainMenuManager& menu) {
    GameObject& playMode = UiBuild::Node("PlayMode", online);
    // Inactive until the play-mode screen shows it: showing it enables the lobby manager.
    GameObject& root = UiBuild::Node("Lobby", online, false);
    // Adding the manager to an inactive node lets the calls below fill its fields before it is
    // first enabled.
    auto& lobby = root.AddComponent<Lobby>();
    lobby.connectionStatusText = &UiBuild::Label("ConnectionStatus", root, "");
    lobby.totalOnlinePlayersText = &UiBuild::Label("OnlinePlayers", root, "");
    BuildConnectionPanels(root, lobby, playMode);
    BuildCreatePanels(root, lobby);
    BuildRoomPanels(root, lobby);
    // Runs last and takes `root` as the screen the chooser opens for online modes.
    BuildPlayMode(playMode, root, menu);
    return playMode;
}

// Puts the screen back to its first step, whatever was left open. The children are found by name,
// so the strings must match those used in Build; a child that is not found is skipped.
void LobbyPanels::ShowPlayMode(GameObject& online) {
    if (engine::Transform* mode = online.transform().Find("PlayMode")) mode->gameObject().SetActive(true);
    if (engine::Transform* lobby = online.transform().Find("Lobby")) lobby->gameObject().SetActive(false);
}

void LobbyPanels::RegisterTemplates(engine::Engine& engine) {
    engine.RegisterTemplate(Lobby::kRoomListLineTemplate, BuildRoomListLine);
    engine.RegisterTemplate(Lobby::kPlayerListLineTemplate, BuildPlayerListLine);
    // Position matters: the entries stand at indices 0, 1 and 2, which puts the gameplay scene at
    // 2, its build index.
    Lobby::SetBuildScenes({Orvanta::Constants::SceneName::SPLASH_SCREEN_SCENE,
                           std::string(Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS), GameplaySceneName()});
}

} // namespace game
