// Scenario "private-join --room NAME --password P": through the play-mode screen it opens the room list,
// picks the room of that name, types the password into the dialog and joins. Refused, it reports the
// banner it saw ("refused"); let in, it follows the master's race and reads the room.
#include "apps/dunesprint/AutoplayRoomReport.h"
#include "online/SK_PhotonLobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"

#include <string>

namespace app {
namespace {

constexpr float kRoomLimitSeconds = 600.0f; // game time: the host starts when it starts

class PrivateJoin final : public RoomPlayer {
protected:
    engine::Routine Play() override;
};

engine::Routine PrivateJoin::Play() {
    co_await WaitForMainMenuSignedIn();
    if (!PassWelcomeScreen("Joiner") || !ClickMenu("MainMenu/PlayButton") || !ClickMenu("PlayModeMenu/OnlineButton")) {
        GiveUp("could not choose the room list through the menu");
        co_return;
    }
    // The screen's buttons answer from the frame after it shows, as a player's next click does.
    const long shown = engine::Time::frameCount();
    auto nextFrame = [shown] { return engine::Time::frameCount() > shown; };
    co_await Wait(nextFrame, "the play-mode screen");
    if (!ClickMenu("OnlineMenu/PlayMode/JoinRoomButton") || !ClickMenu("OnlineMenu/PlayMode/ContinueButton")) {
        GiveUp("could not choose the mode");
        co_return;
    }
    const std::string line = "OnlineMenu/Lobby/RoomListPanel/List/Content/" + Autoplay::RoomName();
    auto listed = [this, line] { return Showing(MenuPath(line)); };
    co_await Wait(listed, "the room in the list", kRoomLimitSeconds);
    if (!ClickMenu(line + "/JoinButton") ||
        !Type(MenuPath("OnlineMenu/Lobby/PasswordDialog/Password"), Autoplay::RoomPassword()) ||
        !ClickMenu("OnlineMenu/Lobby/PasswordDialog/JoinButton")) {
        GiveUp("could not ask to join the room");
        co_return;
    }
    const net::Client& client = net::Network::Client();
    co_await Wait([&client] { return client.InRoom() || BannerText() == "FAILED TO JOIN THE ROOM"; }, "the room's answer");
    if (!client.InRoom()) {
        report->seen.refused = BannerText();
        Say("refused: " + report->seen.refused);
        report->Capture();
        engine::Engine::Get().RequestQuit();
        co_return;
    }
    Say("in room " + client.CurrentRoom()->name);
    co_await Wait(InGameplayScene, "the race the master starts");
    report->Capture();
    SayRoomSeen();
    co_await Wait(EveryPlayerHasSeenTheRoom, "every player to read the room", kRoomLimitSeconds);
    if (Autoplay::UntilServiceLost()) {
        co_await StayUntilServiceLost(kRoomLimitSeconds);
        co_return;
    }
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartPrivateJoinScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<PrivateJoin>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
