#pragma once
#include "platform/net/Client.h"

#include <memory>

namespace net {

class ClientCallbacks;

// The process-wide multiplayer client the game talks to. Until Use() is called it is an OfflineClient.
// Main thread only.
class Network {
public:
    static net::Client& Client();
    // Replaces the client; the registered callback targets move to the new one. nullptr puts a fresh
    // OfflineClient in place. Not from inside a callback of the client being replaced.
    static void Use(std::unique_ptr<net::Client> client);

private:
    friend class ClientCallbacks;
    // A destroyed callback target leaves the current client (safe at any time, also during shutdown).
    static void Forget(ClientCallbacks& target);
};

} // namespace net
