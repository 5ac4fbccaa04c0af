#pragma once
#include "platform/engine/System.h"
#include "platform/net/Network.h"

namespace net {

// Runs the multiplayer client's delivery at the start of every frame, so its callbacks land on the
// main thread before the components' frame hooks.
class NetworkPump final : public engine::System {
public:
    void OnInput() override { Network::Client().Service(); }
};

} // namespace net
