#pragma once
#include "core/SK_API.h"
#include "tests/game/GameTest.h"
#include "tests/online/RoomTestClient.h"

#include <memory>

namespace online_test {

// The game's content on a fresh engine, this client standing in a room as actor 1.
class OnlineTest : public game_testing::GameTest {
protected:
    OnlineTest() {
        auto owned = std::make_unique<RoomTestClient>();
        client = owned.get();
        net::Network::Use(std::move(owned));
        game::RegisterGameContent();
    }

    // A car of the catalogue's first model owned by `actor`, with that view id.
    engine::GameObject& Car(int actor, int viewId, engine::Vector3 at = {}) {
        engine::GameObject* car = actor == kLocalActor
                                      ? client->Instantiate("Player Cars/Sandviper", at, engine::Quaternion::identity(), 0)
                                      : client->InstantiateFor(actor, "Player Cars/Sandviper", viewId, at);
        EXPECT_NE(car, nullptr);
        return *car;
    }

    RoomTestClient* client = nullptr;
};

} // namespace online_test
