#pragma once
#include "platform/engine/System.h"

namespace web {

class WebClient;

// Polls a web client at the start of every frame, so that routines and per-frame hooks of the
// same frame see the requests that finished. Add it to the engine with Engine::AddSystem.
class WebSystem final : public engine::System {
public:
    WebSystem();  // polls WebClient::Default()
    explicit WebSystem(WebClient& client) : _client(client) {}
    ~WebSystem() override;  // the game is shutting down: what is still in flight is cancelled
    WebSystem(const WebSystem&) = delete;
    WebSystem& operator=(const WebSystem&) = delete;

    void OnInput() override;

private:
    WebClient& _client;
};

} // namespace web
