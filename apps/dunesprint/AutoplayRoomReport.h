#pragma once
#include "apps/dunesprint/AutoplayDriver.h"
#include "platform/json/Json.h"

#include <string>
#include <vector>

namespace app {

// What the online scenarios report: the room (its name), its players' nicknames at the end, whether this
// player was the master, the active scene, and the banner of a refused join.
struct RoomSummary {
    std::string room;
    std::vector<std::string> players;
    bool master = false;
    std::string scene;
    std::string refused;
    bool kicked = false;
    std::string banner; // the banner seen when the player was put out of its room
    std::string lost; // the banner seen back in the menu after the service went away
    std::string afterLoss; // what the player then reached through the menu
    std::vector<std::string> problems;
};

struct RoomReport final : AutoplayReport {
    RoomSummary seen;
    json::Value Summary() const override;
    // Reads the room and the scene as they stand now.
    void Capture();
};

// The banner's text now; empty when none shows.
std::string BannerText();
inline constexpr const char* kKickedBanner = "YOU HAVE BEEN KICKED FROM THE ROOM!";
// Every player of the room has said it has read the room (or this one is out of it): nobody leaves first.
bool EveryPlayerHasSeenTheRoom();
void SayRoomSeen();
// Back in the main menu, with no service.
bool BackInMenuAfterServiceLoss();
// The gameplay scene is the active one.
bool InGameplayScene();

// A scripted player of a room, reporting what it saw of it.
class RoomPlayer : public AutoplayDriver {
public:
    std::shared_ptr<RoomReport> report = std::make_shared<RoomReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    // Waits in the room until the service goes, reads the banner, then starts an offline race through the
    // menu; ends the run.
    engine::Routine StayUntilServiceLost(float limitSeconds);
};

} // namespace app
