#pragma once
#include "platform/net/OfflineClient.h"
#include "platform/net/Player.h"

namespace testing_support {

// A client in a room as actor 3: an object owned by actor 4 is another player's.
struct InRoomClient : net::OfflineClient {
    net::Player me;
    InRoomClient() { me.actorNumber = 3; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return me; }
};

} // namespace testing_support
