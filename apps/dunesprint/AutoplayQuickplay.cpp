// Scenario "quickplay": from the main menu it chooses online quick play through the play-mode screen,
// waits to be matched into a room, follows (or, as the room's master, starts) the race, and once three
// players share the room it reports the room's name, its players, whether it is the master and the scene.
#include "apps/dunesprint/AutoplayDriver.h"
#include "game/GameScenes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/json/Json.h"
#include "platform/net/Network.h"

#include <algorithm>
#include <string>
#include <vector>

namespace app {
namespace {

constexpr int kRoomPlayers = 3;
constexpr float kMatchLimitSeconds = 600.0f; // game time: the other players start when they start

struct QuickplaySummary {
    std::string room;
    std::vector<std::string> players;
    bool master = false;
    std::string scene;
    std::vector<std::string> problems;
};

} // namespace
} // namespace app

template <>
struct json::Fields<app::QuickplaySummary> {
    using S = app::QuickplaySummary;
    static constexpr auto value = fields(field("room", &S::room), field("players", &S::players),
                                         field("master", &S::master), field("scene", &S::scene),
                                         field("problems", &S::problems));
};

namespace app {
namespace {

struct QuickplayReport final : AutoplayReport {
    QuickplaySummary seen;
    json::Value Summary() const override {
        QuickplaySummary s = seen;
        s.problems = problems;
        return json::ToValue(s);
    }
};

class QuickplayPlayer final : public AutoplayDriver {
public:
    std::shared_ptr<QuickplayReport> report = std::make_shared<QuickplayReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;

private:
    void Capture() {
        const net::Client& client = net::Network::Client();
        if (const net::Room* room = client.CurrentRoom()) report->seen.room = room->name;
        report->seen.players.clear();
        for (const auto& p : client.Players()) report->seen.players.push_back(p.nickName);
        std::sort(report->seen.players.begin(), report->seen.players.end());
        report->seen.master = client.IsMasterClient();
        report->seen.scene = engine::Engine::Get().GetActiveScene().name();
    }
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
    co_await Wait([] { return game::IsGameplayScene(engine::Engine::Get().GetActiveScene().buildIndex()); },
                  "the race the master starts");
    Capture();
    Say("the race is on in " + report->seen.scene + " with " + std::to_string(report->seen.players.size()) + " players");
    // Nobody leaves before every player has read the room: each says so with a flag of its own.
    (void)net::Network::Client().SetLocalPlayerProperties({{"Seen", true}});
    co_await Wait([&client] {
        if (!client.InRoom()) return true;
        const auto players = client.Players();
        return std::all_of(players.begin(), players.end(), [](const net::Player& p) {
            const bool* seen = net::FindProperty<bool>(p.customProperties, "Seen");
            return seen && *seen;
        });
    }, "every player to read the room", kMatchLimitSeconds);
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartQuickplayScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<QuickplayPlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
