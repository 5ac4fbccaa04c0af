/*
 * Keeps the one process-wide client in a static created on first use. Asking for the client when
 * none is set installs an OfflineClient, so callers get a usable reference. Use swaps in another
 * client and destroys the old one, which ends references obtained earlier.
 */
#include "platform/net/Network.h"

#include "platform/net/OfflineClient.h"

namespace net {
namespace {

// Constant-initialised, so it can be read even after the storage below is gone.
bool storageAlive = false;

struct Storage {
    std::unique_ptr<net::Client> client;
    Storage() { storageAlive = true; }
    ~Storage() { storageAlive = false; }
};

Storage& GetStorage() {
    static Storage storage;
    return storage;
}

} // namespace

net::Client& Network::Client() {
    auto& storage = GetStorage();
    if (!storage.client) storage.client = std::make_unique<OfflineClient>();
    return *storage.client;
}

void Network::Use(std::unique_ptr<net::Client> client) {
    if (!client) client = std::make_unique<OfflineClient>();
    auto& storage = GetStorage();
    if (storage.client) {
        // Registered targets move to the new client before the old one is destroyed, so listeners
        // need not register again.
        for (const auto& target : storage.client->_targets) client->AddCallbackTarget(*target.callbacks);
    }
    storage.client = std::move(client);
}

void Network::Forget(ClientCallbacks& target) {
    // A target destroyed during program exit may outlive the storage; this check keeps it from
    // touching a destroyed client.
    if (!storageAlive) return;
    auto& storage = GetStorage();
    if (storage.client) storage.client->RemoveCallbackTarget(target);
}

} // namespace net
