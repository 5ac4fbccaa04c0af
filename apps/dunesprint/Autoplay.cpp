/*
 * Looks up a scripted run by name in one table and starts it on a game object of its own, handing
 * back the report that the run fills in while it plays. The settings beside it belong to the
 * process, not to a run: they keep their last value, and scenarios read them through the getters.
 */
#include "apps/dunesprint/Autoplay.h"

#include "apps/dunesprint/AutoplayDriver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <iterator>

namespace app {
namespace {

struct Scenario {
    std::string_view name;
    std::shared_ptr<AutoplayReport> (*start)(engine::GameObject& host, std::function<void(const std::string&)> print);
};

// One line per scenario; each lives in its own Autoplay<Name>.cpp.
constexpr Scenario kScenarios[] = {
    {"drift", StartDriftScenario},
    {"garage", StartGarageScenario},
    {"replay", StartReplayScenario},
    {"invite-host", StartInviteHostScenario},
    {"invite-join", StartInviteJoinScenario},
    {"invite-listen", StartInviteListenScenario},
    {"quickplay", StartQuickplayScenario},
    {"private-host", StartPrivateHostScenario},
    {"private-join", StartPrivateJoinScenario},
    {"kick", StartKickScenario},
    {"online-drift", StartOnlineDriftScenario},
};

// The match is exact and case-sensitive. The pointer goes into the constant table, so it stays
// valid; nullptr means no such name.
const Scenario* Find(std::string_view name) {
    for (const Scenario& scenario : kScenarios)
        if (scenario.name == name) return &scenario;
    return nullptr;
}

} // namespace

bool Autoplay::PlaysWithOtherProcesses(std::string_view scenario) {
    // Goes by the name alone, without the table: a new "invite-" row is covered at once, while
    // "private-host" and "kick" give false.
    return scenario.starts_with("invite-") || scenario == "online-drift";
}

namespace {
std::string roomName, roomPassword, playerName;
bool untilServiceLost = false;
int look = -1;
}

void Autoplay::SetRoom(std::string name, std::string password) {
    roomName = std::move(name);
    roomPassword = std::move(password);
}
const std::string& Autoplay::RoomName() { return roomName; }
const std::string& Autoplay::RoomPassword() { return roomPassword; }

void Autoplay::SetPlayerName(std::string name) { playerName = std::move(name); }
// Returned by value, since `fallback` may view text that is gone after the call.
std::string Autoplay::PlayerName(std::string_view fallback) { return playerName.empty() ? std::string(fallback) : playerName; }

void Autoplay::SetLook(int chosen) { look = chosen; }
int Autoplay::Look() { return look; }

void Autoplay::SetUntilServiceLost(bool stay) { untilServiceLost = stay; }
bool Autoplay::UntilServiceLost() { return untilServiceLost; }

bool Autoplay::IsKnownScenario(std::string_view scenario) { return Find(scenario) != nullptr; }

std::vector<std::string> Autoplay::ScenarioNames() {
    std::vector<std::string> names;
    for (const Scenario& scenario : kScenarios) names.emplace_back(scenario.name);
    return names;
}

std::shared_ptr<const AutoplayReport> Autoplay::Start(std::string_view scenario,
                                                      std::function<void(const std::string&)> print) {
    const Scenario* found = Find(scenario);
    // Checked before the object is created, so an unknown name leaves nothing behind in the scene.
    if (!found) {
        engine::Log::Error("Autoplay: unknown scenario \"" + std::string(scenario) + "\"");
        return nullptr;
    }
    auto& object = engine::GameObject::Create("Autoplay");
    // The drift run goes from the menu into a race and back; its component must outlive those
    // scene changes.
    engine::Engine::KeepAcrossLoads(object);
    return found->start(object, std::move(print));
}

// The summary is built at this call: the drift report reads coins and points from the profile now.
std::string Autoplay::SummaryJson(const AutoplayReport& report) { return json::Dump(report.Summary(), json::Style::Compact); }

} // namespace app
