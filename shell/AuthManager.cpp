/*
 * Keeps one object across scene loads and signs the device in from it. OnCreated settles which
 * copy holds _instance before OnStarted sends anything.
 */
#include "shell/AuthManager.h"

#include "platform/app/SystemInfo.h"
#include "platform/engine/Engine.h"
#include "shell/WebServiceClient.h"

namespace Orvanta {

void AuthManager::OnCreated() {
    if (AuthManager* live = _instance.Get(); live && live != this) {
        engine::Engine::Destroy(&gameObject());  // its start (the sign-in) never runs
        return;
    }
    _instance = this;
    engine::Engine::KeepAcrossLoads(transform().root().gameObject());
}

void AuthManager::OnStarted() {
    StartRoutine(WebServiceClient::Authenticate(device::SystemInfo::deviceUniqueIdentifier().value_or("")));
}

void AuthManager::OnDestroyed() {
    // A departing duplicate must not clear the reference to the one in charge.
    if (_instance.Get() == this) _instance.Reset();
}

} // namespace Orvanta
