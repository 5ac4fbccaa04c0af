// The lobby manager's room list, room creation and private rooms.
#include "online/SK_PhotonLobbyManager.h"

#include "core/SK_API.h"
#include "core/SK_UIInformer.h"
#include "online/SK_UI_RoomListLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/text/Utf.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "shell/AdsManager.h"

#include <algorithm>

namespace {

// Turns the menu's fields and toggles into room requests, and the service's room updates into list
// rows. While room sharing is enabled, listeners keep the private flag and the player maximum in
// step with the toggles, and CreateRoomButton reads both. Updates are merged into cachedRoomList
// first and the rows are rebuilt from it, so the cache decides what is listed. The join password
// field is shared: creating a private room fills it, JoinToRoom sends it and PasswordMatches
// compares it.
constexpr std::size_t kMinRoomNameUnits = 4;
// Both bounds are inclusive and count UTF-16 units, not bytes.
constexpr std::size_t kMinPasswordUnits = 6, kMaxPasswordUnits = 8;

// Cuts spaces and the control characters from tab to carriage return at both ends; inner blanks
// stay, so " ab 1 " becomes "ab 1". Text of blanks alone becomes empty.
std::string Trim(const std::string& text) {
    auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && blank(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::string ListedText(const net::Properties& listed, const char* key) {
    const auto* value = net::FindProperty<std::string>(listed, key);
    return value ? *value : "Unknown";
}

void ShowInterstitial() { Orvanta::AdsManager::Instance().ShowInterstitial(); }

} // namespace

void SK_PhotonLobbyManager::EnableRoomShare() {
    // The listeners hold this reference instead of a bare pointer, so they do nothing once the
    // manager is gone.
    const engine::Ref<SK_PhotonLobbyManager> self(this);
    if (auto* toggle = _privateRoomToggle.Get())
        _toggleListeners.push_back(toggle->onValueChanged.AddListener([self](bool on) {
            if (auto* lobby = self.Get()) {
                lobby->_isPrivateRoom = on;
                if (auto* area = lobby->_passwordArea.Get()) area->SetActive(on);
            }
        }));
    if (auto* area = _passwordArea.Get()) area->SetActive(false);
    // The maximum follows the toggle that is on, so a room always matches what the screen shows.
    currentMaxPlayers = 7;
    // If no toggle is on, the 7 set above stays; if several are on, the last in the vector wins.
    for (auto& t : maxPlayersToggles)
        if (ui::Toggle* toggle = t.Get(); toggle && toggle->isOn()) SetMaxPlayersByToggle(*toggle);
    // Runs on the first enable only: 4 replaces the value just read and the toggle named "4" is
    // switched on to match. Later enables keep the player's choice.
    if (!_roomShareStarted) {
        _roomShareStarted = true;
        currentMaxPlayers = 4;
        for (auto& t : maxPlayersToggles)
            if (ui::Toggle* toggle = t.Get()) toggle->SetIsOnWithoutNotify(toggle->gameObject().name() == "4");
    }
    // Added after the toggles have been set. A toggle going off is ignored, so moving from "4" to
    // "6" is settled by the "6" event alone, whichever comes first.
    for (auto& t : maxPlayersToggles)
        if (ui::Toggle* toggle = t.Get())
            toggle->onValueChanged.AddListener([self, which = engine::Ref<ui::Toggle>(toggle)](bool on) {
                if (auto* lobby = self.Get(); lobby && on && which) lobby->SetMaxPlayersByToggle(*which.Get());
            });
}

void SK_PhotonLobbyManager::DisableRoomShare() {
    if (auto* toggle = _privateRoomToggle.Get()) {
        // Removed by the stored ids, so enabling again does not leave two listeners on the toggle.
        for (int id : _toggleListeners) toggle->onValueChanged.RemoveListener(id);
        toggle->SetIsOnWithoutNotify(false);
    }
    _toggleListeners.clear();
    // No ids were kept for these toggles, so their listeners are cleared together.
    for (auto& t : maxPlayersToggles)
        if (ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
    // The toggle was reset without notifying, so the flag has to be cleared by hand.
    _isPrivateRoom = false;
    if (auto* field = _createPrivateRoomPasswordInputField.Get()) field->SetTextWithoutNotify("");
}

void SK_PhotonLobbyManager::SetMaxPlayersByToggle(const ui::Toggle& toggle) {
    const std::string& name = toggle.gameObject().name();
    // The toggle's object name carries the number: "6" gives '6' - '0' = 6. Names such as "1" or
    // "10" leave the maximum unchanged.
    if (name.size() == 1 && name[0] >= '2' && name[0] <= '7') currentMaxPlayers = name[0] - '0';
}

std::optional<std::string> SK_PhotonLobbyManager::GetRoomPassword(const std::string& typed) {
    // Tests the raw text, so blanks alone get past here and fail the length check below with 0
    // units.
    if (typed.empty()) {
        engine::Log::Warning("Password cannot be empty.");
        return std::nullopt;
    }
    const std::string password = Trim(typed);
    // Length is measured after trimming: " abc123 " counts 6 units and passes.
    const std::size_t units = text::Utf16Length(password);
    if (units < kMinPasswordUnits) {
        engine::Log::Warning("Password must be at least 6 characters long.");
        return std::nullopt;
    }
    if (units > kMaxPasswordUnits) {
        engine::Log::Warning("Password cannot be more than 8 characters long.");
        return std::nullopt;
    }
    // Only ASCII letters and digits pass; an inner space or an accented letter is refused.
    const bool plain = std::all_of(password.begin(), password.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    if (!plain) {
        engine::Log::Warning("Password can only contain letters and numbers.");
        return std::nullopt;
    }
    return password;
}

void SK_PhotonLobbyManager::CreateRoomButton() {
    const std::string name = roomNameInput ? roomNameInput->text() : std::string();
    // This check and the password check come before the menu changes, so a refused entry leaves
    // the current panel open for correction.
    if (text::Utf16Length(name) < kMinRoomNameUnits) {
        if (SK_UIInformer* informer = SK_UIInformer::Instance.Get()) informer->Info("4 CHARACTERS NEEDED AT LEAST");
        return;
    }
    std::optional<std::string> password;
    if (_isPrivateRoom) {
        password = GetRoomPassword(_createPrivateRoomPasswordInputField ? _createPrivateRoomPasswordInputField->text() : "");
        if (!password) return;
        // PasswordMatches reads the join field, so the creator's own password is put there too.
        if (auto* join = _joinPrivateRoomPasswordInputField.Get()) join->SetTextWithoutNotify(*password);
    }
    OpenMenu(creatingRoomPanel.Get());
    net::Properties properties;
    // A bad scene index is logged but does not stop the creation; the room then has no "scene"
    // property and ListedText shows "Unknown".
    if (auto scene = GetSceneNameByIndex(SK_API::GetScene())) properties.emplace("scene", *scene);
    else engine::Log::Error("Invalid scene index!");
    properties.emplace("gametype", GetGameTypeName(SK_API::GetGameType()));
    properties.emplace("is_private", _isPrivateRoom);
    if (password) properties.emplace("password", *password);
    net::RoomOptions options;
    options.cleanupOnLeave = true;
    options.isVisible = true;
    options.isOpen = true;
    options.customProperties = std::move(properties);
    // These are the keys RebuildRoomList reads. The password is a room property but is left out
    // here, so it is not listed in the lobby.
    options.lobbyListedProperties = {"scene", "gametype", "is_private"};
    // The toggles give 2 to 7 and the defaults are 4 and 7, so the value fits the byte.
    options.maxPlayers = static_cast<std::uint8_t>(currentMaxPlayers);
    (void)net::Network::Client().CreateRoom(name, options);
    ShowInterstitial();
}

void SK_PhotonLobbyManager::OpenPrivateRoomDialog(const std::string& roomName) {
    // Kept for JoinPrivateRoom, which joins lastRoomName once the password has been typed.
    lastRoomName = roomName;
    if (auto* dialog = privateRoomPasswordDialog.Get()) dialog->SetActive(true);
}

void SK_PhotonLobbyManager::JoinToRoom(const std::string& roomName) {
    OpenMenu(joiningPanel.Get());
    if (auto* dialog = privateRoomPasswordDialog.Get()) dialog->SetActive(false);
    net::Client& client = net::Network::Client();
    // The lobby is left before the join is requested, and only when the client is in one.
    if (client.InLobby()) (void)client.LeaveLobby();
    ShowInterstitial();
    // The service checks a private room's password; the room's members alone ever see it.
    const std::string password = Trim(_joinPrivateRoomPasswordInputField ? _joinPrivateRoomPasswordInputField->text() : "");
    (void)client.JoinRoom(roomName, password);
}

bool SK_PhotonLobbyManager::PasswordMatches() const {
    const net::Room* room = net::Network::Client().CurrentRoom();
    // True means nothing speaks against staying: no room, a room not marked private, or one
    // without a stored password. Only a private room with a password reaches the comparison, which
    // is case-sensitive.
    if (!room) return true;
    const auto* isPrivate = net::FindProperty<bool>(room->properties, "is_private");
    const auto* password = net::FindProperty<std::string>(room->properties, "password");
    if (!isPrivate || !*isPrivate || !password) return true;
    // Trimmed as in JoinToRoom, so blanks around the typed password do not cause a mismatch.
    const std::string typed = Trim(_joinPrivateRoomPasswordInputField ? _joinPrivateRoomPasswordInputField->text() : "");
    return typed == *password;
}

// ---------------------------------------------------------------- room list

void SK_PhotonLobbyManager::ClearRoomList() {
    for (auto& [name, line] : roomListEntries)
        if (engine::GameObject* object = line.Get()) engine::Engine::Destroy(object);
    roomListEntries.clear();
    cachedRoomList.clear();
    if (auto* none = noActiveRooms.Get()) none->SetActive(true);
}

void SK_PhotonLobbyManager::OnLobbyJoined() { ClearRoomList(); } // the service sends the whole list next
void SK_PhotonLobbyManager::OnLobbyLeft() { ClearRoomList(); }

// Updates are merged, so rooms not mentioned stay. With A and B cached, an update that removes A
// and adds an open C leaves B and C.
void SK_PhotonLobbyManager::OnRoomListChanged(const std::vector<net::RoomInfo>& rooms) {
    for (const net::RoomInfo& info : rooms) {
        // A closed or hidden room is dropped like a removed one; erasing a name that is not cached
        // does nothing.
        if (info.removed || !info.isOpen || !info.isVisible) cachedRoomList.erase(info.name);
        else cachedRoomList.insert_or_assign(info.name, info);
    }
    RebuildRoomList();
}

void SK_PhotonLobbyManager::RebuildRoomList() {
    for (auto& [name, line] : roomListEntries)
        if (engine::GameObject* object = line.Get()) engine::Engine::DestroyImmediate(object);
    roomListEntries.clear();
    engine::GameObject* content = roomListContent.Get();
    // The cache is a map, so rows appear in order of room name.
    for (const auto& [name, info] : cachedRoomList) {
        // Without a content object no rows are made, but the loop is left instead of the method so
        // that the empty notice below is still updated.
        if (!content) break;
        engine::GameObject* object = engine::Engine::Get().Instantiate(kRoomListLineTemplate, &content->transform());
        if (!object) break;
        object->transform().SetLocalScale({1, 1, 1});
        object->SetName(name); // reached by the room's name
        if (auto* line = object->GetComponent<SK_UI_RoomListLine>()) {
            // A room that does not list this key is shown as public.
            const auto* isPrivate = net::FindProperty<bool>(info.listedProperties, "is_private");
            line->Initialize(info.name, ListedText(info.listedProperties, "scene"),
                             ListedText(info.listedProperties, "gametype"), info.playerCount, info.maxPlayers,
                             isPrivate && *isPrivate);
        }
        // Recorded even when the row has no line component, so the next rebuild still destroys the
        // object.
        roomListEntries.emplace(name, object);
    }
    // Follows the cache, not the number of rows that could be created.
    if (auto* none = noActiveRooms.Get()) none->SetActive(cachedRoomList.empty());
}
