#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace Orvanta {

// Signs the device in to the game's web service once every time the game starts. Lives in the first
// scene and survives scene loads; the first one keeps the role, and a copy made when the first scene is
// loaded again removes itself without signing in again.
class AuthManager final : public engine::Script {
public:
    static AuthManager* Instance() { return _instance.Get(); }

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    static inline engine::Ref<AuthManager> _instance;
};

} // namespace Orvanta
