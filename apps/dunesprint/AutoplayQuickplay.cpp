// Scenario "quickplay": from the main menu it chooses online quick play through the play-mode screen,
// waits to be matched into a room, follows (or, as the room's master, starts) the race, and once three
// players share the room it reports the room's name, its players, whether it is the master and the scene.
#include "apps/dunesprint/AutoplayRoomReport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/net/Network.h"

#include <string>

namespace app {
namespace {

constexpr int kRoomPlayers = 3;
constexpr float kMatchLimitSeconds = 600.0f; // game time: the other players start when they start

class QuickplayPlayer final : public AutoplayDriver {
public:
    std::shared_ptr<RoomReport> report = std::make_shared<RoomReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;
};

engine::Routine QuickplayPlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    const std::string name = "Racer " + std::to_string(engine::Random::Range(100, 1000));
    if (!PassWelcomeScreen(name) || !ClickMenu("MainMenu/PlayButton") || !ClickMenu("PlayModeMenu/OnlineButton") ||
        !ClickMenu("OnlineMenu/PlayMode/QuickPlayButton") || !ClickMenu("OnlineMenu/PlayMode/ContinueButton")) {
        GiveUp("could not choose quick play through the menu");
        co_return;
    }
    const net::Client& client = net::Network::Client();
    co_await Wait([&client] { return client.InRoom(); }, "a room from the quick match", kMatchLimitSeconds);
    Say("in room " + client.CurrentRoom()->name + (client.IsMasterClient() ? " as its master" : ""));
    co_await Wait([&client] { return !client.InRoom() || client.CurrentRoom()->playerCount >= kRoomPlayers; },
                  "the other players", kMatchLimitSeconds);
    co_await Wait(InGameplayScene, "the race the master starts");
    report->Capture();
    Say("the race is on in " + report->seen.scene + " with " + std::to_string(report->seen.players.size()) + " players");
    SayRoomSeen();
    co_await Wait(EveryPlayerHasSeenTheRoom, "every player to read the room", kMatchLimitSeconds);
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartQuickplayScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<QuickplayPlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
