#pragma once
#include "platform/services/CloudClient.h"

namespace Orvanta {

class FirebaseManager;

// What the facade does with a push message once the message is on the main thread. The message actions
// plug in here; until one is installed a message is received and left alone.
class PushMessageHandler {
public:
    virtual ~PushMessageHandler() = default;
    virtual void HandleMessage(FirebaseManager& facade, const services::PushMessage& message) = 0;
    // Every frame of the live facade.
    virtual void OnFrame(FirebaseManager& /*facade*/) {}
};

} // namespace Orvanta
