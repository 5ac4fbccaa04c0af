#pragma once
#include "platform/net/Value.h"

#include <optional>
#include <string>

namespace net {

// A player as a client knows it.
struct Player {
    int actorNumber = -1; // unique in the room, from 1; -1 outside a room
    std::string nickName;
    std::string userId;
    bool isLocal = false;
    bool isMasterClient = false;
    bool isInactive = false; // left for a while, may come back
    Properties customProperties;

    // The player's number in the room ("pNr", a byte counted from 0), given by the service; empty until it
    // is set.
    std::optional<int> PlayerNumber() const {
        if (const auto* n = FindProperty<std::uint8_t>(customProperties, "pNr")) return *n;
        return std::nullopt;
    }
};

} // namespace net
