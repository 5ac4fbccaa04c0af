#pragma once
#include "platform/net/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// How a new room is made.
struct RoomOptions {
    std::uint8_t maxPlayers = 0; // 0: no limit
    bool isOpen = true; // others may join
    bool isVisible = true; // listed in the lobby
    Properties customProperties;
    std::vector<std::string> lobbyListedProperties; // keys that lobby clients see
    bool cleanupOnLeave = true; // a leaving player's objects and buffered calls go with them
};

// A room as the lobby lists it.
struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool removed = false; // the room is gone from the list
    Properties listedProperties;
};

// The room the client is in.
struct Room {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    int masterClientActor = 0;
    Properties properties;
    std::vector<std::string> lobbyListedProperties;
};

} // namespace net
