// Scenario "private-join --room NAME --password P [--name N]": through the play-mode screen it opens the
// room list, picks the room of that name, types the password into the dialog and joins. Refused, it
// reports the banner it saw ("refused"); let in, it waits in the room panel and follows the master's race
// and reads the room, or, kicked by the master, reports the banner and the lobby it lands in.
#include "apps/dunesprint/AutoplayRoomMenu.h"
#include "platform/engine/Engine.h"
#include "platform/net/Network.h"

#include <string>

namespace app {
namespace {

constexpr float kRoomLimitSeconds = 600.0f; // game time: the host starts when it starts

class PrivateJoin final : public RoomMenuPlayer {
protected:
    engine::Routine Play() override;
};

engine::Routine PrivateJoin::Play() {
    co_await ChooseOnlineMode(Autoplay::PlayerName("Joiner"), "JoinRoomButton");
    if (GaveUp()) co_return;
    auto listed = [] { return Showing(MenuPath(RoomListLine(Autoplay::RoomName()))); };
    co_await Wait(listed, "the room in the list", kRoomLimitSeconds);
    if (!JoinListedRoom(Autoplay::RoomName(), Autoplay::RoomPassword())) {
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
    Say("in room " + client.CurrentRoom()->name + ", the room panel shows " + RoomPanelText());
    auto raceOrKick = [&client] { return InGameplayScene() || (!client.InRoom() && BannerText() == kKickedBanner); };
    co_await Wait(raceOrKick, "the race the master starts", kRoomLimitSeconds);
    if (!client.InRoom()) {
        report->seen.kicked = true;
        report->seen.banner = BannerText();
        auto lobby = [] { return Showing(MenuPath(std::string(kLobby) + "SelectionPanel")); };
        co_await Wait(lobby, "the lobby after the kick");
        report->Capture();
        Say("kicked: " + report->seen.banner + ", back in the lobby in " + report->seen.scene);
        engine::Engine::Get().RequestQuit();
        co_return;
    }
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
