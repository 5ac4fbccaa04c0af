// Scenario "private-host --room NAME --password P": through the play-mode screen it creates a private
// room of that name and password for the desert level, starts the race from the room panel as its master
// and waits there until a second player has come in and read the room.
#include "apps/dunesprint/AutoplayRoomMenu.h"
#include "platform/engine/Engine.h"
#include "platform/net/Network.h"

#include <string>

namespace app {
namespace {

constexpr float kOthersLimitSeconds = 1200.0f; // game time: the joiners start when they start

class PrivateHost final : public RoomMenuPlayer {
protected:
    engine::Routine Play() override;
};

engine::Routine PrivateHost::Play() {
    co_await MakeRoom(Autoplay::PlayerName("Host"), Autoplay::RoomName(), Autoplay::RoomPassword());
    if (GaveUp()) co_return;
    co_await Wait([] { return Showing(MenuPath(std::string(kRoomPanel) + "StartGameButton")); }, "the room panel");
    if (!StartRace()) {
        GiveUp("could not start the race");
        co_return;
    }
    co_await Wait(InGameplayScene, "the race");
    const net::Client& client = net::Network::Client();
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
