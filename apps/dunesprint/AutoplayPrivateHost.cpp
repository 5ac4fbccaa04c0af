// Scenario "private-host --room NAME --password P": through the play-mode screen it creates a private
// room of that name and password for the desert level, starts the race as its master and waits there
// until a second player has come in and read the room.
#include "apps/dunesprint/AutoplayRoomReport.h"
#include "game/MainMenuScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"

#include <string>

namespace app {
namespace {

constexpr float kOthersLimitSeconds = 1200.0f; // game time: the joiners start when they start

class PrivateHost final : public RoomPlayer {
protected:
    engine::Routine Play() override;
};

engine::Routine PrivateHost::Play() {
    co_await WaitForMainMenuSignedIn();
    if (!PassWelcomeScreen("Host") || !ClickMenu("MainMenu/PlayButton") || !ClickMenu("PlayModeMenu/OnlineButton")) {
        GiveUp("could not choose room creation through the menu");
        co_return;
    }
    // The screen's buttons answer from the frame after it shows, as a player's next click does.
    const long shown = engine::Time::frameCount();
    auto nextFrame = [shown] { return engine::Time::frameCount() > shown; };
    co_await Wait(nextFrame, "the play-mode screen");
    if (!ClickMenu("OnlineMenu/PlayMode/CreateRoomButton") || !ClickMenu("OnlineMenu/PlayMode/ContinueButton")) {
        GiveUp("could not choose the mode");
        co_return;
    }
    const std::string lobby = "OnlineMenu/Lobby/";
    auto levels = [this, lobby] { return Showing(MenuPath(lobby + "SceneSelectionPanel")); };
    co_await Wait(levels, "the level choice");
    if (!ClickMenu(lobby + "SceneSelectionPanel/Levels/" + game::MainMenuScene::kDesertPlaza) ||
        !Type(MenuPath(lobby + "CreateRoomPanel/RoomName"), Autoplay::RoomName()) ||
        !ClickMenu(lobby + "CreateRoomPanel/PrivateToggle") ||
        !Type(MenuPath(lobby + "CreateRoomPanel/PasswordArea/Password"), Autoplay::RoomPassword()) ||
        !ClickMenu(lobby + "CreateRoomPanel/CreateButton")) {
        GiveUp("could not fill in the private room");
        co_return;
    }
    const net::Client& client = net::Network::Client();
    co_await Wait([&client] { return client.InRoom(); }, "the private room");
    Say("made private room " + client.CurrentRoom()->name);
    co_await Wait(InGameplayScene, "the race");
    co_await Wait([&client] { return client.InRoom() && client.CurrentRoom()->playerCount >= 2; }, "a player with the password",
                  kOthersLimitSeconds);
    report->Capture();
    SayRoomSeen();
    co_await Wait(EveryPlayerHasSeenTheRoom, "every player to read the room", kOthersLimitSeconds);
    if (Autoplay::UntilServiceLost()) {
        co_await StayUntilServiceLost(kOthersLimitSeconds);
        co_return;
    }
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartPrivateHostScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<PrivateHost>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
