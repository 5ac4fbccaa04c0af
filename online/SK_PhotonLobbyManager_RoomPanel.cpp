// The lobby manager's room panel: player lines with ready flags, the start rule and the master's kick.
#include "online/SK_PhotonLobbyManager.h"

#include "core/SK_API.h"
#include "core/SK_UIInformer.h"
#include "online/SK_UI_PlayerListLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace {

// Draws the room panel from the network client's current state instead of keeping its own. When a
// player joins or leaves, the lines are all rebuilt; when a property changes, only the ready marks
// are read again. Both paths end in CheckButtonsInRoom, which takes the ready marks from the
// lines, so the lines must be current before it runs. A kick has two steps: the panel stores the
// target, then the confirmation sends it.
bool ReadyOf(const net::Player& player) {
    // A player who has not set the key yet counts as not ready.
    const bool* ready = net::FindProperty<bool>(player.customProperties, "Ready");
    return ready && *ready;
}

} // namespace

void SK_PhotonLobbyManager::RefreshPlayerList() {
    ClearPlayerListView();
    playersInRoom = net::Network::Client().Players();
    // The panel follows the room: one line per player after every change.
    UpdatePlayerListView(playersInRoom);
    CheckButtonsInRoom();
}

void SK_PhotonLobbyManager::ClearPlayerListView() {
    // Lines are destroyed at once, so none of the old ones is left under the content when new ones
    // are made there; a line already gone is skipped.
    for (auto& [actor, line] : playerListEntries)
        if (SK_UI_PlayerListLine* l = line.Get()) engine::Engine::DestroyImmediate(&l->gameObject());
    playerListEntries.clear();
}

void SK_PhotonLobbyManager::UpdatePlayerListView(const std::vector<net::Player>& players) {
    engine::GameObject* content = playerListContent.Get();
    if (!content) return;
    const net::Client& client = net::Network::Client();
    for (const net::Player& player : players) {
        engine::GameObject* object = engine::Engine::Get().Instantiate(kPlayerListLineTemplate, &content->transform());
        if (!object) return;
        object->transform().SetLocalScale({1, 1, 1});
        object->SetName(player.nickName); // reached by the name it shows
        auto* line = object->GetComponent<SK_UI_PlayerListLine>();
        if (!line) continue;
        // The last argument is true only on the master's screen and only for other players: a
        // master in a room of three gets it on two lines. It is worked out only here, so a new
        // master needs the lines rebuilt.
        line->Register(player.nickName, player.actorNumber, client.IsMasterClient() && !player.isLocal);
        line->SetPlayerReady(ReadyOf(player));
        // Keyed by actor number, so two players with the same nickname keep separate lines.
        playerListEntries.insert_or_assign(player.actorNumber, line);
    }
}

void SK_PhotonLobbyManager::OnPlayerJoined(const net::Player&) { RefreshPlayerList(); }
void SK_PhotonLobbyManager::OnPlayerLeft(const net::Player&) { RefreshPlayerList(); }
void SK_PhotonLobbyManager::OnRoomPropertiesChanged(const net::Properties&) { CheckButtonsInRoom(); }

// Neither argument is used: each player's flag is read again and matched to its line by actor
// number, and a player without a line is skipped.
void SK_PhotonLobbyManager::OnPlayerPropertiesChanged(const net::Player&, const net::Properties&) {
    for (const net::Player& player : net::Network::Client().Players()) {
        auto it = playerListEntries.find(player.actorNumber);
        if (it != playerListEntries.end())
            if (SK_UI_PlayerListLine* line = it->second.Get()) line->SetPlayerReady(ReadyOf(player));
    }
    CheckButtonsInRoom();
}

void SK_PhotonLobbyManager::CheckButtonsInRoom() {
    const net::Client& client = net::Network::Client();
    const int gameType = SK_API::GetGameType();
    if (auto* start = startGameButton.Get()) {
        std::vector<LineState> lines;
        for (const auto& [actor, line] : playerListEntries)
            if (const SK_UI_PlayerListLine* l = line.Get())
                lines.push_back({l->PlayerNameText ? l->PlayerNameText->text() : std::string(), l->isPlayerReady()});
        // Outside a room the count is 0, which keeps the start button hidden for game type 1.
        const int players = client.CurrentRoom() ? client.CurrentRoom()->playerCount : 0;
        start->SetActive(StartButtonShown(client.IsMasterClient(), gameType, lines, players));
    }
    if (auto* image = readyOnImage.Get())
        image->SetColor(ReadyOf(client.LocalPlayer()) ? readyOnColor : engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    if (auto* info = readyInfo.Get()) info->SetActive(gameType == 1);
}

bool SK_PhotonLobbyManager::StartButtonShown(bool isMaster, int gameType, const std::vector<LineState>& lines,
                                             int playerCount) {
    if (!isMaster) return false;
    if (gameType != 1) return true;
    // A line still showing the waiting text does not block the start. With no lines this is true,
    // and the player count alone decides.
    const bool allReady = std::all_of(lines.begin(), lines.end(), [](const LineState& line) {
        return line.name == "Waiting Player..." || line.ready;
    });
    // Two ready players give true; a single ready master gives false, since 1 is not above 1.
    return allReady && playerCount > 1;
}

void SK_PhotonLobbyManager::ReadyButton() {
    // Only the changed key travels, so nothing stale overwrites what the service keeps (the player number).
    SetReady(!ReadyOf(net::Network::Client().LocalPlayer()));
    CheckButtonsInRoom();
}

void SK_PhotonLobbyManager::KickPlayerPanel(const std::string& playerName, int actorNumber) {
    // Stored before the panel check because KickPlayer takes no arguments and reads the actor
    // number from here.
    kickPlayerName = playerName;
    kickPlayerActor = actorNumber;
    engine::GameObject* panel = kickPlayerPanel.Get();
    if (!panel) return;
    panel->SetActive(true);
    if (auto* text = panel->GetComponentInChildren<ui::Text>()) text->SetText("Kick Player " + playerName + "?");
}

void SK_PhotonLobbyManager::KickPlayer() {
    // The service removes the player, and only on the master's word: a kick names a player, not a nickname.
    (void)net::Network::Client().KickPlayer(kickPlayerActor);
    // The panel closes whatever the request returns; the line itself goes when OnPlayerLeft
    // rebuilds the list.
    if (auto* panel = kickPlayerPanel.Get()) panel->SetActive(false);
}

void SK_PhotonLobbyManager::KickPlayerRPC(const std::string& playerName, int senderActor) {
    net::Client& client = net::Network::Client();
    const net::Player* sender = client.FindPlayer(senderActor);
    // The call acts only when the sender is still found in the room, is its master and names this
    // client's own nickname; otherwise it is ignored.
    if (!sender || !sender->isMasterClient || playerName != client.LocalPlayer().nickName) return;
    (void)client.LeaveRoom(false);
    if (SK_UIInformer* informer = SK_UIInformer::Instance.Get()) informer->Info("YOU HAVE BEEN KICKED FROM THE ROOM!");
}
