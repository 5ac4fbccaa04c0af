/*
 * Drives the menu's online screen by clicks and typed text until the player is in a room, and
 * reads the room panel back from the same UI. MakeRoom runs ChooseOnlineMode and then fills in the
 * create panel; a joiner awaits ChooseOnlineMode itself and calls JoinListedRoom once the list
 * shows the room. The routines fail through GiveUp, so their caller checks GaveUp after awaiting
 * them, while JoinListedRoom and StartRace return false and leave giving up to the caller.
 */
#include "apps/dunesprint/AutoplayRoomMenu.h"

#include "game/MainMenuScene.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"

namespace app {

engine::Routine RoomMenuPlayer::ChooseOnlineMode(std::string name, std::string modeButton) {
    co_await WaitForMainMenuSignedIn();
    if (!PassWelcomeScreen(name) || !ClickMenu("MainMenu/PlayButton") || !ClickMenu("PlayModeMenu/OnlineButton")) {
        GiveUp("could not choose online play through the menu");
        co_return;
    }
    // The screen's buttons answer from the frame after it shows, as a player's next click does.
    const long shown = engine::Time::frameCount();
    // Strictly later: if the screen shows in frame 100, the clicks below run in frame 101 at the
    // earliest.
    auto nextFrame = [shown] { return engine::Time::frameCount() > shown; };
    co_await Wait(nextFrame, "the play-mode screen");
    if (!ClickMenu("OnlineMenu/PlayMode/" + modeButton) || !ClickMenu("OnlineMenu/PlayMode/ContinueButton"))
        GiveUp("could not choose the mode");
}

engine::Routine RoomMenuPlayer::MakeRoom(std::string name, std::string room, std::string password) {
    co_await ChooseOnlineMode(name, "CreateRoomButton");
    // The co_return in ChooseOnlineMode ends only that routine, so without this check the steps
    // below would run on a screen that was never reached.
    if (GaveUp()) co_return;
    auto levels = [] { return Showing(MenuPath(std::string(kLobby) + "SceneSelectionPanel")); };
    co_await Wait(levels, "the level choice");
    const std::string create = std::string(kLobby) + "CreateRoomPanel/";
    // The chain stops at the first step that fails. An empty password skips both the toggle and
    // the password field.
    const bool filled =
        ClickMenu(std::string(kLobby) + "SceneSelectionPanel/Levels/" + game::MainMenuScene::kDesertPlaza) &&
        Type(MenuPath(create + "RoomName"), room) &&
        (password.empty() ||
         (ClickMenu(create + "PrivateToggle") && Type(MenuPath(create + "PasswordArea/Password"), password))) &&
        ClickMenu(create + "CreateButton");
    if (!filled) {
        GiveUp("could not fill in the room");
        co_return;
    }
    const net::Client& client = net::Network::Client();
    co_await Wait([&client] { return client.InRoom(); }, "the room");
    Say("made room " + client.CurrentRoom()->name + (password.empty() ? "" : ", private"));
}

std::string RoomMenuPlayer::RoomListLine(std::string_view room) {
    return std::string(kLobby) + "RoomListPanel/List/Content/" + std::string(room);
}

// True means only that the clicks and the typing went through; whether the room lets the player in
// shows later, in InRoom or the banner.
bool RoomMenuPlayer::JoinListedRoom(std::string_view room, std::string_view password) {
    if (!ClickMenu(RoomListLine(room) + "/JoinButton")) return false;
    if (password.empty()) return true;
    const std::string dialog = std::string(kLobby) + "PasswordDialog/";
    return Type(MenuPath(dialog + "Password"), password) && ClickMenu(dialog + "JoinButton");
}

std::vector<std::string> RoomMenuPlayer::RoomPanelNames() {
    std::vector<std::string> names;
    const engine::GameObject* players = ui::UiDriver::Find(MenuPath(std::string(kRoomPanel) + "Players"));
    if (!players || !players->activeInHierarchy()) return names;
    // Hidden lines, and lines without a Name child that holds a Text, add nothing to the list.
    for (const engine::Transform* line : players->transform().children())
        if (line->gameObject().activeInHierarchy())
            if (const engine::Transform* name = line->Find("Name"))
                if (const auto* text = name->gameObject().GetComponent<ui::Text>()) names.push_back(text->text());
    return names;
}

std::string RoomMenuPlayer::RoomPanelText() {
    std::string text;
    for (const std::string& name : RoomPanelNames()) text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool RoomMenuPlayer::StartRace() { return ClickMenu(std::string(kRoomPanel) + "StartGameButton"); }

} // namespace app
