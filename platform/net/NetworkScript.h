#pragma once
#include "platform/engine/Script.h"
#include "platform/net/ClientCallbacks.h"

namespace net {

// A script that receives the multiplayer client's callbacks while it is enabled. A subclass that
// overrides OnEnabled or OnDisabled calls these to keep that (or leaves them out on purpose).
class NetworkScript : public engine::Script, public ClientCallbacks {
protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace net
