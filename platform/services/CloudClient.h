#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace services {

// Outcome of the service's start-up dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

// The visible part of a push message; either text may be missing.
struct PushNotification {
    std::optional<std::string> title;
    std::optional<std::string> body;
};

// A push message: an optional notification part and the data pairs in the order they arrived.
struct PushMessage {
    std::optional<PushNotification> notification;
    std::vector<std::pair<std::string, std::string>> data;
};

struct AnalyticsEvent {
    std::string name;
    std::string parameterName;
    std::string parameterValue;
};

// Stand-in for the analytics, crash-report and push-messaging client: there is no such service on this
// platform, so it records what it is asked, answers as scripted, and delivers tokens and messages from
// worker threads as the real client may (subscribers hand them to the main thread themselves). Every
// call is journalled; tokens never are.
class CloudClient {
public:
    static constexpr std::string_view kProductName = "Cloud Services";
    static constexpr std::string_view kAnalyticsName = "Analytics";
    static constexpr std::string_view kCrashName = "Crash Reports";

    using SubscriptionId = int;
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;

    CloudClient();
    ~CloudClient();  // joins the worker threads
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    static CloudClient& Default();

    // ---- scripting (tests and the headless run)
    void ScriptDependencyCheck(DependencyStatus status);
    // The next checks throw std::runtime_error with this message when they are started.
    void ScriptDependencyCheckThrows(std::string message);
    // The token the token request answers; none makes the request fail.
    void ScriptTokenRequest(std::optional<std::string> token);
    // SetCustomKey throws std::runtime_error with `message` once `keysBefore` keys have been set.
    void ScriptCustomKeyFailure(int keysBefore, std::string message);
    // Back to the defaults: available, a generated token, no failures, nothing recorded, nobody subscribed.
    void Reset();

    // ---- start-up check. Throws when scripted to; the continuation runs on the main thread in a later frame.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);

    // ---- analytics
    void SetAnalyticsCollectionEnabled(bool enabled);
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue);

    // ---- crash reports
    void SetCrashCollectionEnabled(bool enabled);
    void SetCustomKey(std::string_view key, std::string_view value);

    // ---- messaging. Handlers are called on worker threads.
    void SetTokenRegistrationOnInitEnabled(bool enabled);
    SubscriptionId SubscribeTokenReceived(TokenHandler handler);
    SubscriptionId SubscribeMessageReceived(MessageHandler handler);
    // False when no subscription had this id. A delivery already under way may still reach it.
    bool Unsubscribe(SubscriptionId id);
    // Completes on a worker thread with the token, or none when the request failed.
    void RequestTokenAsync(std::function<void(std::optional<std::string>)> completion);

    // ---- the service's side: deliver to the subscribers from a new worker thread.
    void DeliverToken(std::string token);
    void DeliverMessage(PushMessage message);
    // Several messages from one worker thread, in order (as a burst from the service).
    void DeliverMessages(std::vector<PushMessage> messages);
    // As the service does with a message for an app that has not registered yet: held until the first
    // message subscriber is there, then delivered from a worker thread (at once when one already is).
    void QueueMessage(PushMessage message);
    // Waits until every worker has finished (tests step frames after this to see the results).
    void WaitForDeliveries();

    // ---- what was asked (main thread)
    const std::vector<AnalyticsEvent>& events() const { return _events; }
    const std::vector<std::pair<std::string, std::string>>& customKeys() const { return _customKeys; }
    bool analyticsCollectionEnabled() const { return _analyticsCollection; }
    bool crashCollectionEnabled() const { return _crashCollection; }
    bool tokenRegistrationOnInit() const { return _tokenRegistrationOnInit; }
    int dependencyChecks() const { return _dependencyChecks; }
    int tokenRequests() const { return _tokenRequests; }
    std::size_t TokenSubscribers() const;
    std::size_t MessageSubscribers() const;

private:
    void RunWorker(std::function<void()> work);
    // A worker that hands `messages` to the subscribers of the moment, in order. Caller holds _mutex.
    void DeliverLocked(std::vector<PushMessage> messages);

    // scripted
    DependencyStatus _dependencyStatus = DependencyStatus::Available;
    std::optional<std::string> _dependencyThrow;
    std::optional<std::string> _scriptedToken;
    bool _tokenScripted = false;
    int _customKeyFailAfter = -1;
    std::string _customKeyFailMessage;

    // recorded
    std::vector<AnalyticsEvent> _events;
    std::vector<std::pair<std::string, std::string>> _customKeys;
    bool _analyticsCollection = false;
    bool _crashCollection = false;
    bool _tokenRegistrationOnInit = false;
    int _dependencyChecks = 0;
    int _tokenRequests = 0;

    // shared with workers
    mutable std::mutex _mutex;
    SubscriptionId _nextId = 1;
    std::map<SubscriptionId, TokenHandler> _tokenHandlers;
    std::map<SubscriptionId, MessageHandler> _messageHandlers;
    std::vector<PushMessage> _heldMessages;
    std::vector<std::thread> _workers;
};

} // namespace services
