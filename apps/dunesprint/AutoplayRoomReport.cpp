/*
 * Records what a player sees of its room and lets the players of one room wait for each other
 * before they quit. A scenario calls Capture to fill `seen`, then SayRoomSeen to mark its own
 * player, then waits on EveryPlayerHasSeenTheRoom, which reads that mark from the players in the
 * room. StayUntilServiceLost instead stays until the connection is gone and then starts a race
 * from the menu to show that it still answers.
 */
#include "apps/dunesprint/AutoplayRoomReport.h"

#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_UIInformer.h"
#include "game/GameScenes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"

#include <algorithm>

// Ties each JSON key to its member; a member not listed here stays out of the summary. The
// specialization has to stand before the ToValue call in Summary that uses it.
template <>
struct json::Fields<app::RoomSummary> {
    using S = app::RoomSummary;
    static constexpr auto value = fields(field("room", &S::room), field("players", &S::players),
                                         field("master", &S::master), field("scene", &S::scene),
                                         field("refused", &S::refused), field("kicked", &S::kicked), field("banner", &S::banner),
                                         field("lost", &S::lost),
                                         field("afterLoss", &S::afterLoss),
                                         field("problems", &S::problems));
};

namespace app {

json::Value RoomReport::Summary() const {
    // Problems collect in the report, not in `seen`, so they are merged into a copy and `seen`
    // stays as it was.
    RoomSummary s = seen;
    s.problems = problems;
    return json::ToValue(s);
}

// Overwrites only room, players, master and scene; refused, kicked, banner, lost and afterLoss
// keep what a scenario put there. The names are sorted, so their order does not depend on who came
// in first.
void RoomReport::Capture() {
    const net::Client& client = net::Network::Client();
    seen.room = client.CurrentRoom() ? client.CurrentRoom()->name : "";
    seen.players.clear();
    for (const auto& p : client.Players()) seen.players.push_back(p.nickName);
    std::sort(seen.players.begin(), seen.players.end());
    seen.master = client.IsMasterClient();
    seen.scene = engine::Engine::Get().GetActiveScene().name();
}

std::string BannerText() {
    const SK_UIInformer* informer = SK_UIInformer::Instance.Get();
    return informer && informer->infoText ? informer->infoText->text() : std::string();
}

void SayRoomSeen() { (void)net::Network::Client().SetLocalPlayerProperties({{"Seen", true}}); }

bool EveryPlayerHasSeenTheRoom() {
    const net::Client& client = net::Network::Client();
    // Outside a room there is nobody left to wait for, so the wait ends instead of running to its
    // limit.
    if (!client.InRoom()) return true;
    const auto players = client.Players();
    return std::all_of(players.begin(), players.end(), [](const net::Player& p) {
        // A player who has not set the property yet counts as not having seen the room.
        const bool* seen = net::FindProperty<bool>(p.customProperties, "Seen");
        return seen && *seen;
    });
}

bool BackInMenuAfterServiceLoss() {
    return !net::Network::Client().IsConnected() && AtMainMenu();
}

bool InGameplayScene() { return game::IsGameplayScene(engine::Engine::Get().GetActiveScene().buildIndex()); }

engine::Routine RoomPlayer::StayUntilServiceLost(float limitSeconds) {
    Say("waiting in the room");
    // The banner may show in the race and still be up in the menu; it is read wherever it shows.
    auto backInMenu = [this] {
        // The condition also records: the banner's text is kept in `lost` when it is seen, so the
        // wait can still end after the banner has gone.
        if (BannerText().starts_with("DISCONNECTED")) report->seen.lost = BannerText();
        return !report->seen.lost.empty() && BackInMenuAfterServiceLoss();
    };
    co_await Wait(backInMenu, "the menu after the service's loss", limitSeconds);
    report->Capture();
    Say("service lost: " + report->seen.lost);
    co_await WaitForMainMenuSignedIn();
    // Not signed in (no web service), the menu asks for the name again, as at the first start.
    if (Showing(MenuPath("WelcomeMenu"))) Say("the welcome screen asks for the name again");
    if (!PassWelcomeScreen(SK_API::GetPlayerName()) || !ChooseOfflineFreeRide() || !ChooseLevel()) {
        Problem("the menu does not answer after the service's loss");
        engine::Engine::Get().RequestQuit();
        co_return;
    }
    co_await Wait(RaceWithPlayerCar, "the offline race after the service's loss");
    // Read once the race runs; without a manager it counts as online.
    const bool offline = SK_GameplayManager::Instance() && SK_GameplayManager::Instance()->offlineMode;
    report->seen.afterLoss = (offline ? "offline race in " : "online race in ") + engine::Engine::Get().GetActiveScene().name();
    Say("then " + report->seen.afterLoss);
    engine::Engine::Get().RequestQuit();
}

} // namespace app
