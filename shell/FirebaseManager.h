#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/services/CloudClient.h"
#include "shell/PushMessageHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Orvanta {

// The one facade of the analytics, crash-report and push-messaging service. Lives in the first scene and
// survives every scene load; the first facade keeps the role and a later copy removes itself before it
// does anything. It sends every analytics event (names and values cleaned), starts the service at
// application start, sets the crash-report keys, keeps the push token in the preferences (never in the
// log) and receives push messages on the main thread.
class FirebaseManager final : public engine::Script {
public:
    // The first facade; tests false once it is gone.
    static inline engine::Ref<FirebaseManager> Instance;

    // Set by the push message actions when a message asks for the feedback form; the main menu clears it.
    bool HasPendingFeedback() const { return _hasPendingFeedback; }
    void SetHasPendingFeedback(bool pending) { _hasPendingFeedback = pending; }

    // The device memory figures read once at start-up (the memory plugin's whole units).
    static std::int64_t UsedMemorySize() { return _usedMemorySize; }
    static std::int64_t TotalMemorySize() { return _totalMemorySize; }
    static std::int64_t FreeMemorySize() { return _totalMemorySize - _usedMemorySize; }

    // The only way the game sends an analytics event: one string parameter. In names every UTF-16 unit
    // other than an ASCII letter, digit or "_" becomes "_", "E_" goes in front unless the name begins with
    // an ASCII letter, and the result is cut to 40 units; in values every unit other than an ASCII letter,
    // digit, "_", "-" or "." becomes "_", cut to 100 units. A blank field becomes empty, and an event with
    // an empty field is dropped with a warning. Sent at once, also before the service has started.
    void LogEvent(std::string_view eventName, std::string_view parameterName, std::string_view parameterValue);

    // Main-thread halves of the client's token and message events.
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const services::PushMessage& message);

    // Where push messages go once on the main thread (the message actions); null to leave them alone.
    static void SetPushMessageHandler(std::shared_ptr<PushMessageHandler> handler) { _pushMessageHandler = std::move(handler); }

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine StartUpRoutine();
    engine::Routine ReadMemoryRoutine();
    void OnDependenciesChecked(services::DependencyStatus status);
    void SetCrashKeys();
    void RetrieveToken();

    static inline std::int64_t _usedMemorySize = 0;
    static inline std::int64_t _totalMemorySize = 0;
    static inline std::shared_ptr<PushMessageHandler> _pushMessageHandler;

    bool _hasPendingFeedback = false;
    services::CloudClient::SubscriptionId _tokenSubscription = 0;
    services::CloudClient::SubscriptionId _messageSubscription = 0;
};

} // namespace Orvanta
