#pragma once
#include "apps/dunesprint/AutoplayRoomReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

// A room player that reaches its room through the menu's online screen: the play-mode choice, the create
// panel or the room list, and the room panel. Each step is a player's clicks; false when one did not go.
class RoomMenuPlayer : public RoomPlayer {
protected:
    static constexpr const char* kLobby = "OnlineMenu/Lobby/";
    static constexpr const char* kRoomPanel = "OnlineMenu/Lobby/PlayerListPanel/";

    // Through the welcome screen (as `name`), play and online to the play-mode screen's `modeButton` and
    // continue. A run that could not has given up (its report says why).
    engine::Routine ChooseOnlineMode(std::string name, std::string modeButton);
    // As `name`, through room creation and the create panel (the desert level, the room's name, private
    // with `password` when one is given) into the new room.
    engine::Routine MakeRoom(std::string name, std::string room, std::string password);
    bool GaveUp() const { return !report->gaveUp.empty(); }
    // The room list's line of `room`, from which the join button joins (a private room asks its password).
    static std::string RoomListLine(std::string_view room);
    bool JoinListedRoom(std::string_view room, std::string_view password);
    // The names the room panel's lines show, top to bottom (in the order the players came in).
    static std::vector<std::string> RoomPanelNames();
    static std::string RoomPanelText(); // the names joined with ", "
    // The master's start button on the room panel.
    bool StartRace();
};

} // namespace app
