/*
 * Drives the online menu from login to race start, one panel at a time. LoginButton stores the
 * chosen mode and connects; once the master server is reached, Dispatch runs that mode.
 * OnRoomJoined then checks the password, takes over the room's game type and scene, and starts the
 * race or waits in the player list. Two flags carry the player's intent across these asynchronous
 * steps: _dispatchPending for a login whose mode has yet to run, _quickMatching for a join that
 * should race at once. A disconnect clears both.
 */
#include "online/SK_PhotonLobbyManager.h"

#include "core/SK_API.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_UIInformer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <utility>

namespace {

// A scene's index is its place in this list, so SetBuildScenes has to run before the lookups, with
// the names in the order of the scene numbers.
std::vector<std::string>& BuildScenes() {
    static std::vector<std::string> names;
    return names;
}

// Without an informer the text goes to the log, so callers need no check.
void Banner(std::string_view text) {
    if (SK_UIInformer* informer = SK_UIInformer::Instance.Get()) informer->Info(text);
    else engine::Log::Info(std::string(text));
}

net::Client& Client() { return net::Network::Client(); }

} // namespace

// Searches when no manager is recorded, so a caller ahead of OnCreated can still find it.
SK_PhotonLobbyManager* SK_PhotonLobbyManager::Instance() {
    if (!instance) instance = engine::Engine::FindFirst<SK_PhotonLobbyManager>();
    return instance.Get();
}

void SK_PhotonLobbyManager::SetBuildScenes(std::vector<std::string> names) { BuildScenes() = std::move(names); }

std::optional<std::string> SK_PhotonLobbyManager::GetSceneNameByIndex(int sceneIndex) {
    const auto& names = BuildScenes();
    // With three names, 0 to 2 are valid, while -1 and 3 give no name.
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(names.size())) return std::nullopt;
    return names[static_cast<std::size_t>(sceneIndex)];
}

int SK_PhotonLobbyManager::GetSceneIndexByName(const std::string& sceneName) {
    const auto& names = BuildScenes();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == sceneName) return static_cast<int>(i);
    engine::Log::Error("Scene name not found in build settings!");
    // OnRoomJoined relies on a negative result to keep the stored scene.
    return -1;
}

// OnRoomJoined maps the same names back to 0 and 1, so a new game type has to be added in both
// places.
std::string SK_PhotonLobbyManager::GetGameTypeName(int gameTypeIndex) {
    if (gameTypeIndex == 0) return "FreeRide";
    if (gameTypeIndex == 1) return "Time";
    return "";
}

// ---------------------------------------------------------------- life cycle

void SK_PhotonLobbyManager::OnCreated() {
    if (!instance) instance = this;
    auto& view = gameObject().AddComponent<net::NetworkView>();
    (void)view.SetViewId(kLobbyViewId);
    view.synchronization = net::SyncMode::Off;
    view.AddRemoteCall("KickPlayerRPC", [self = engine::Ref<SK_PhotonLobbyManager>(this)](
                                            std::span<const net::Value> args, const net::MessageInfo& info) {
        SK_PhotonLobbyManager* lobby = self.Get();
        // The arguments come from another client: a call with a different count or type is
        // dropped.
        const auto* name = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
        if (lobby && name) lobby->KickPlayerRPC(*name, info.senderActor);
    });
}

void SK_PhotonLobbyManager::OnEnabled() {
    NetworkScript::OnEnabled();
    net::Client& client = Client();
    client.SetSendRate(50);
    client.SetSerializationRate(50);
    // Stays off until OnRoomJoined has passed the password check and turns it on.
    client.SetAutomaticallySyncScene(false);
    EnableRoomShare();
    ConnectMasterServer();
}

void SK_PhotonLobbyManager::OnDisabled() {
    NetworkScript::OnDisabled();
    DisableRoomShare();
}

void SK_PhotonLobbyManager::OnStarted() {
    // The room share's first start (its maps are members); the region has no dropdown in this menu.
    if (randomizeRoomName)
        if (auto* input = roomNameInput.Get()) input->SetTextWithoutNotify("Room " + std::to_string(engine::Random::Range(0, 10000)));
}

void SK_PhotonLobbyManager::OnFrame() {
    net::Client& client = Client();
    if (auto* status = connectionStatusText.Get())
        status->SetText("Connection Status: " + std::string(net::ToString(client.State())));
    if (auto* players = totalOnlinePlayersText.Get()) {
        // A count of zero is shown as a dash too, as is any count outside the lobby.
        const bool counted = client.IsConnectedAndReady() && client.InLobby() && client.CountOfPlayers() > 0;
        players->SetText(counted ? "Online Players: " + std::to_string(client.CountOfPlayers()) : "Online Players: -");
    }
}

std::vector<engine::GameObject*> SK_PhotonLobbyManager::Panels() const {
    return {connectingPanel.Get(),   loginPanel.Get(),          selectionPanel.Get(), sceneSelectionPanel.Get(),
            createRoomPanel.Get(),   creatingRoomPanel.Get(),   joinRandomRoomPanel.Get(), joiningPanel.Get(),
            roomListPanel.Get(),     playerListPanel.Get(),     joiningRoomPanel.Get(),    leavingRoomPanel.Get()};
}

// Hides every panel first, so a null panel leaves none of them showing.
void SK_PhotonLobbyManager::OpenMenu(engine::GameObject* panel) {
    for (engine::GameObject* p : Panels())
        if (p) p->SetActive(false);
    if (panel) panel->SetActive(true);
}

// ---------------------------------------------------------------- connection and dispatch

void SK_PhotonLobbyManager::JoinLobbyIfOutside() {
    net::Client& client = Client();
    // The guard lets callers use this on any path: in a lobby, in a room or before the master
    // server is reached, it does nothing.
    if (!client.InLobby() && !client.InRoom() && client.State() == net::ClientState::ConnectedToMaster) (void)client.JoinLobby();
}

void SK_PhotonLobbyManager::ConnectMasterServer() {
    net::Client& client = Client();
    // Not ready yet means the player has to log in first; this method does not connect by itself.
    if (client.IsConnectedAndReady()) {
        OpenMenu(selectionPanel.Get());
        // Leave first: the lobby is joined once the room is left.
        if (client.InRoom()) (void)client.LeaveRoom(false);
        else JoinLobbyIfOutside();
    } else {
        OpenMenu(loginPanel.Get());
    }
}

void SK_PhotonLobbyManager::LoginButton(PlayModeType mode) {
    net::Client& client = Client();
    _playModeType = mode;
    // The connection is already up, so there is no arrival to wait for: the flag is set and used
    // up right here.
    if (client.IsConnectedAndReady() && !client.InRoom()) {
        JoinLobbyIfOutside();
        _dispatchPending = true;
        Dispatch();
        return;
    }
    const std::string name = SK_API::GetPlayerName();
    if (name.empty()) {
        Banner("PLAYER NAME IS INVALID!");
        engine::Log::Error("Player Name is invalid.");
        return;
    }
    SetReady(false);
    // Set before Connect, so the name is in place when the connection comes up.
    client.SetNickName(name);
    if (!client.Connect()) {
        // Refused at once: say so and stay usable.
        Banner("DISCONNECTED. REASON: " + std::string(net::ToString(net::DisconnectCause::ServerUnreachable)));
        OpenMenu(loginPanel.Get());
        return;
    }
    // Set only after Connect has accepted, so a refused attempt leaves no new mode waiting for
    // some later arrival.
    _dispatchPending = true;
    OpenMenu(connectingPanel.Get());
}

void SK_PhotonLobbyManager::OnMasterReached() {
    JoinLobbyIfOutside();
    Dispatch();
}

void SK_PhotonLobbyManager::Dispatch() {
    if (!_dispatchPending) return; // only the login's own arrival runs the mode
    // Cleared before the mode runs, so a second arrival at the master server cannot start it
    // again.
    _dispatchPending = false;
    switch (_playModeType) {
    case PlayModeType::QuickPlay: StartRoutine(QuickMatchingButton()); break;
    case PlayModeType::JoinRoom: StartRoutine(ShowRoomsButton()); break;
    case PlayModeType::CreateRoom: OpenMenu(sceneSelectionPanel.Get()); break;
    // Offline also lands here and only shows the selection panel.
    default: OpenMenu(selectionPanel.Get()); break;
    }
}

engine::Routine SK_PhotonLobbyManager::QuickMatchingButton() {
    co_await engine::WaitForSeconds(3.0f);
    // The client's state can change during the wait, so the lobby check is made again.
    JoinLobbyIfOutside();
    OpenMenu(joiningPanel.Get());
    // Private rooms are never matched: the service joins only rooms without a password.
    const net::Properties expected{{"gametype", std::string("FreeRide")}};
    net::RoomOptions options;
    // The search filter doubles as the new room's properties, so a room created here fits the next
    // player's quick match.
    options.customProperties = expected;
    options.isVisible = true;
    options.isOpen = true;
    options.maxPlayers = 7;
    options.lobbyListedProperties = {"gametype"};
    const std::string name = "Room_" + std::to_string(engine::Random::Range(1000, 9999));
    // OnRoomJoined takes this flag as the sign to race at once; if it is false, the next join
    // waits in the player list.
    _quickMatching = Client().JoinRandomOrCreateRoom(expected, name, options);
}

engine::Routine SK_PhotonLobbyManager::ShowRoomsButton() {
    co_await engine::WaitForSeconds(3.0f);
    JoinLobbyIfOutside();
    OpenMenu(roomListPanel.Get());
}

// ---------------------------------------------------------------- in a room

void SK_PhotonLobbyManager::SetReady(bool ready) { (void)Client().SetLocalPlayerProperties({{"Ready", ready}}); }

void SK_PhotonLobbyManager::OnRoomJoined() {
    net::Client& client = Client();
    SetReady(false);
    // Checked before anything of the room is taken over. On a mismatch OnRoomLeft later clears the
    // quick match flag and opens the selection panel.
    if (!PasswordMatches()) {
        if (auto* joining = joiningPanel.Get()) joining->SetActive(false);
        (void)client.LeaveRoom(false);
        return;
    }
    const net::Room* room = client.CurrentRoom();
    if (!room) return;
    // Values from the room's creator: read with their type, a wrong type counts as absent.
    if (const auto* type = net::FindProperty<std::string>(room->properties, "gametype")) {
        // Any other text keeps the stored game type.
        if (*type == "FreeRide") SK_API::SetGameType(0);
        else if (*type == "Time") SK_API::SetGameType(1);
    }
    if (const auto* scene = net::FindProperty<std::string>(room->properties, "scene")) {
        const int index = GetSceneIndexByName(*scene);
        // An unknown scene keeps the stored one.
        if (index >= 0)
            if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->SelectScene(index);
    }
    RefreshPlayerList();
    // Comes after the game type and scene are taken over, because from here on the client follows
    // the master's level.
    client.SetAutomaticallySyncScene(true);
    // A quick match races at once. Any other room waits in the room panel, where its players see each
    // other and the master starts the race or kicks a player; a room already racing is followed at once.
    if (std::exchange(_quickMatching, false)) StartGameButton();
    else OpenMenu(playerListPanel.Get());
}

void SK_PhotonLobbyManager::StartGameButton() {
    OpenMenu(joiningPanel.Get());
    net::Client& client = Client();
    if (!client.IsMasterClient()) return; // follows the master's level
    if (const net::Room* room = client.CurrentRoom()) {
        // A FreeRide room stays open and listed, so players can join during the race; a Time room
        // is closed and hidden before the level loads. Without a gametype the room keeps its
        // settings.
        if (const auto* type = net::FindProperty<std::string>(room->properties, "gametype")) {
            if (*type == "FreeRide") {
                (void)client.SetRoomOpen(true);
                (void)client.SetRoomVisible(true);
            } else if (*type == "Time") {
                (void)client.SetRoomOpen(false);
                (void)client.SetRoomVisible(false);
            }
        }
    }
    const int scene = SK_API::GetScene();
    // The other clients in the room follow the load below, so a number that is not a gameplay
    // scene has to stop here.
    if (!SK_MainMenuManager::IsGameplayScene(scene)) {
        engine::Log::Warning(fmt::format("The stored scene {} is not a gameplay scene; the race is not started", scene));
        return;
    }
    client.LoadLevel(scene);
}

void SK_PhotonLobbyManager::OnRoomLeft() {
    // Otherwise the next ordinary join would skip the player list and start a race.
    _quickMatching = false;
    SetReady(false);
    ClearPlayerListView();
    OpenMenu(selectionPanel.Get());
}

void SK_PhotonLobbyManager::OnKickedFromRoom() { Banner("YOU HAVE BEEN KICKED FROM THE ROOM!"); }

// ---------------------------------------------------------------- service callbacks with a banner

void SK_PhotonLobbyManager::OnRoomJoinFailed(const net::ServiceError&) {
    // The quick match ends here, so its flag must not reach a later join.
    _quickMatching = false;
    Banner("FAILED TO JOIN THE ROOM");
    OpenMenu(selectionPanel.Get());
}

void SK_PhotonLobbyManager::OnRandomRoomJoinFailed(const net::ServiceError&) {
    // The quick match flag stays set: the request goes on to create a room, and joining that one
    // should still start the race.
    Banner("NO ANY ACTIVE ROOMS FOR MATCHMAKING\nCREATING A NEW ROOM");
}

void SK_PhotonLobbyManager::OnRoomCreateFailed(const net::ServiceError&) {
    // With no room to join or create, the quick match is over.
    _quickMatching = false;
    Banner("FAILED TO CREATE A ROOM");
    OpenMenu(selectionPanel.Get());
}

void SK_PhotonLobbyManager::OnMasterChanged(const net::Player& newMaster) {
    Banner("MASTER HAS BEEN CHANGED TO " + newMaster.nickName);
    // By identity, not nickname: names repeat.
    if (newMaster.actorNumber == Client().LocalPlayer().actorNumber) Banner("YOU ARE THE MASTER NOW");
    RefreshPlayerList(); // the kick buttons go with the master
}

void SK_PhotonLobbyManager::OnDisconnected(net::DisconnectCause cause) {
    // A disconnect the player asked for, as with the cancel button, needs no banner.
    if (cause != net::DisconnectCause::ClientRequested) Banner("DISCONNECTED. REASON: " + std::string(net::ToString(cause)));
    // A mode chosen on the lost connection must not run after a later one comes up.
    _dispatchPending = false;
    _quickMatching = false;
    ClearRoomList();
    ClearPlayerListView();
    OpenMenu(loginPanel.Get());
}

// ---------------------------------------------------------------- buttons

void SK_PhotonLobbyManager::SelectRegion(const std::string& optionText) {
    // Any text but Auto is passed on unchanged, so the options have to be spelled as the service's
    // region codes.
    Client().Settings().fixedRegion = optionText == "Auto" ? "" : optionText;
}

void SK_PhotonLobbyManager::BackButton() {
    net::Client& client = Client();
    // In a room the panel changes only when OnRoomLeft arrives.
    if (client.InRoom()) (void)client.LeaveRoom(false);
    else JoinLobbyIfOutside();
}

// Only asks for the disconnect; OnDisconnected then resets the flags and lists and opens the login
// panel.
void SK_PhotonLobbyManager::CancelButton() { Client().Disconnect(); }
void SK_PhotonLobbyManager::DisconnectButton() { Client().Disconnect(); }

void SK_PhotonLobbyManager::LeaveRoom() {
    if (Client().InRoom()) (void)Client().LeaveRoom(false);
    // Bridges the wait until OnRoomLeft opens the selection panel.
    OpenMenu(leavingRoomPanel.Get());
}

void SK_PhotonLobbyManager::LeaveLobby() {
    if (Client().InLobby()) (void)Client().LeaveLobby();
}

// Goes through the guarded helper, so a call from inside a lobby or room does nothing.
void SK_PhotonLobbyManager::JoinLobby() { JoinLobbyIfOutside(); }
