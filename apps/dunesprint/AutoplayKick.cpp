// Scenario "kick --room NAME [--password P]": through the play-mode screen it creates the room (private
// with a password) and waits in the room panel until two other players have come in; it kicks the last
// of them with the kick button on that player's line and the kick panel's confirm, watches the line go,
// then starts the race from the room panel and waits until the players left have read the room.
#include "apps/dunesprint/AutoplayRoomMenu.h"
#include "platform/engine/Engine.h"
#include "platform/net/Network.h"
#include "platform/ui/UiDriver.h"

#include <algorithm>
#include <string>

namespace app {
namespace {

constexpr std::size_t kPlayersBeforeTheKick = 3;
constexpr float kOthersLimitSeconds = 3600.0f; // game time: the joiners start when they start

class KickMaster final : public RoomMenuPlayer {
protected:
    engine::Routine Play() override;
};

engine::Routine KickMaster::Play() {
    co_await MakeRoom(Autoplay::PlayerName("Host"), Autoplay::RoomName(), Autoplay::RoomPassword());
    if (GaveUp()) co_return;
    const net::Client& client = net::Network::Client();
    auto full = [] { return RoomPanelNames().size() >= kPlayersBeforeTheKick; };
    co_await Wait(full, "two other players in the room panel", kOthersLimitSeconds);
    Say("the room panel shows " + RoomPanelText());

    // The last line is the last player to come in.
    const std::string last = RoomPanelNames().back();
    if (!ClickMenu(std::string(kRoomPanel) + "Players/" + last + "/KickButton")) {
        GiveUp("could not press the kick button of " + last);
        co_return;
    }
    const std::string kickPanel = std::string(kLobby) + "KickPlayerPanel/";
    Say("the kick panel asks: " + ui::UiDriver::TextOf(MenuPath(kickPanel + "Text")));
    if (!ClickMenu(kickPanel + "ConfirmButton")) {
        GiveUp("could not confirm the kick");
        co_return;
    }
    auto gone = [last] {
        const auto names = RoomPanelNames();
        return std::find(names.begin(), names.end(), last) == names.end();
    };
    co_await Wait(gone, "the kicked player's line to go");
    Say("kicked " + last + ", the room panel shows " + RoomPanelText());

    if (!StartRace()) {
        GiveUp("could not start the race");
        co_return;
    }
    co_await Wait(InGameplayScene, "the race");
    report->Capture();
    SayRoomSeen();
    co_await Wait(EveryPlayerHasSeenTheRoom, "every player to read the room", kOthersLimitSeconds);
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartKickScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<KickMaster>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
