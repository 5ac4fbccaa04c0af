/*
 * Simulates an analytics, crash-report and push-messaging service inside the process. The script
 * methods set the answers, the request methods record what was asked, and results come back
 * through the main-thread queue (dependency check) or on worker threads (tokens and messages).
 * Scripted and recorded fields are read and written without a lock on the caller's thread, while
 * _mutex guards the handler maps, the held messages and the worker list. Workers take that mutex
 * briefly to copy the handlers, call them after releasing it, and are joined by WaitForDeliveries.
 */
#include "platform/services/CloudClient.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/services/Journal.h"

#include <random>
#include <utility>
#include <stdexcept>

namespace services {
namespace {

// The eight-character prefix plus 32 random hex digits gives a token of 40 characters.
std::string GeneratedToken() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::string token = "standin-";
    for (int i = 0; i < 32; ++i) token += kDigits[device() % 16];
    return token;
}

} // namespace

std::string_view ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. The switch has
    // no default, so a compiler can warn when a new enumerator lacks its case.
    return "UnavailableOther";
}

CloudClient::CloudClient() {
    // The queue must outlive this client: workers still running at exit post to it.
    (void)engine::MainThreadQueue::Pending();
}

// Workers use this object's mutex and maps, and destroying a joinable std::thread ends the
// program, so they are joined before the members go.
CloudClient::~CloudClient() { WaitForDeliveries(); }

CloudClient& CloudClient::Default() {
    static CloudClient client;
    return client;
}

void CloudClient::ScriptDependencyCheck(DependencyStatus status) {
    _dependencyStatus = status;
    // The check looks at the throw message first, so a status scripted later takes effect only
    // once that message is cleared.
    _dependencyThrow.reset();
}

void CloudClient::ScriptDependencyCheckThrows(std::string message) { _dependencyThrow = std::move(message); }

void CloudClient::ScriptTokenRequest(std::optional<std::string> token) {
    _scriptedToken = std::move(token);
    // A separate flag is needed because an empty token is itself a scripted answer (the request
    // fails), unlike no script at all (a token is generated).
    _tokenScripted = true;
}

void CloudClient::ScriptCustomKeyFailure(int keysBefore, std::string message) {
    _customKeyFailAfter = keysBefore;
    _customKeyFailMessage = std::move(message);
}

void CloudClient::Reset() {
    // Joined first, so that workers already started finish with their handlers before the state is
    // cleared. _nextId is not reset, so an id from before the reset cannot match a later
    // subscription.
    WaitForDeliveries();
    _dependencyStatus = DependencyStatus::Available;
    _dependencyThrow.reset();
    _scriptedToken.reset();
    _tokenScripted = false;
    _customKeyFailAfter = -1;
    _customKeyFailMessage.clear();
    _events.clear();
    _customKeys.clear();
    _analyticsCollection = _crashCollection = _tokenRegistrationOnInit = false;
    _dependencyChecks = _tokenRequests = 0;
    std::lock_guard lock(_mutex);
    _tokenHandlers.clear();
    _messageHandlers.clear();
    _heldMessages.clear();
}

void CloudClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    // Counted before the scripted throw, so failed checks are included.
    ++_dependencyChecks;
    if (_dependencyThrow) {
        Journal::Record("dependency_check", {{"result", "threw"}});
        throw std::runtime_error(*_dependencyThrow);
    }
    // Copied now, so scripting another status before the continuation runs does not change this
    // answer.
    DependencyStatus status = _dependencyStatus;
    Journal::Record("dependency_check", {{"result", std::string(ToString(status))}});
    // The real check finishes later; the continuation is run on the main thread as asked.
    engine::MainThreadQueue::Post([continuation = std::move(continuation), status] {
        if (continuation) continuation(status);
    });
}

void CloudClient::SetAnalyticsCollectionEnabled(bool enabled) {
    _analyticsCollection = enabled;
    Journal::Record("analytics_collection", {{"enabled", enabled}});
}

void CloudClient::LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue) {
    _events.push_back({std::string(name), std::string(parameterName), std::string(parameterValue)});
    Journal::Record("analytics_event", {{"name", std::string(name)},
                                        {"parameter", std::string(parameterName)},
                                        {"value", std::string(parameterValue)}});
}

void CloudClient::SetCrashCollectionEnabled(bool enabled) {
    _crashCollection = enabled;
    Journal::Record("crash_collection", {{"enabled", enabled}});
}

void CloudClient::SetCustomKey(std::string_view key, std::string_view value) {
    // A negative limit switches the failure off. With a limit of 2, the calls that find 0 and 1
    // keys succeed and the third throws before storing or journalling anything. Keys are appended
    // without a duplicate check, so setting the same key twice counts as two.
    if (_customKeyFailAfter >= 0 && static_cast<int>(_customKeys.size()) >= _customKeyFailAfter)
        throw std::runtime_error(_customKeyFailMessage);
    _customKeys.emplace_back(std::string(key), std::string(value));
    Journal::Record("crash_key", {{"key", std::string(key)}, {"value", std::string(value)}});
}

void CloudClient::SetTokenRegistrationOnInitEnabled(bool enabled) {
    _tokenRegistrationOnInit = enabled;
    Journal::Record("token_registration_on_init", {{"enabled", enabled}});
}

CloudClient::SubscriptionId CloudClient::SubscribeTokenReceived(TokenHandler handler) {
    Journal::Record("push_subscribe", {{"event", "token"}});
    std::lock_guard lock(_mutex);
    // Token and message subscriptions draw from one counter, so an id belongs to at most one of
    // the two maps.
    SubscriptionId id = _nextId++;
    _tokenHandlers.emplace(id, std::move(handler));
    return id;
}

CloudClient::SubscriptionId CloudClient::SubscribeMessageReceived(MessageHandler handler) {
    Journal::Record("push_subscribe", {{"event", "message"}});
    std::lock_guard lock(_mutex);
    SubscriptionId id = _nextId++;
    _messageHandlers.emplace(id, std::move(handler));
    // The handler is already in the map and the lock is still held, so the new worker, which needs
    // the lock to copy the handlers, is sure to find it. The exchange empties the held list, so a
    // second subscriber does not trigger the same messages again.
    if (!_heldMessages.empty()) DeliverLocked(std::exchange(_heldMessages, {}));
    return id;
}

bool CloudClient::Unsubscribe(SubscriptionId id) {
    std::lock_guard lock(_mutex);
    // The id's kind is not known here, so both maps are tried; the sum is 0 or 1.
    return _tokenHandlers.erase(id) + _messageHandlers.erase(id) > 0;
}

std::size_t CloudClient::TokenSubscribers() const {
    std::lock_guard lock(_mutex);
    return _tokenHandlers.size();
}

std::size_t CloudClient::MessageSubscribers() const {
    std::lock_guard lock(_mutex);
    return _messageHandlers.size();
}

void CloudClient::RequestTokenAsync(std::function<void(std::optional<std::string>)> completion) {
    ++_tokenRequests;
    Journal::Record("token_request");
    // Chosen on the calling thread, so the worker never reads the scripted fields.
    std::optional<std::string> token = _tokenScripted ? _scriptedToken : std::optional<std::string>(GeneratedToken());
    RunWorker([completion = std::move(completion), token = std::move(token)] {
        if (completion) completion(token);
    });
}

void CloudClient::DeliverToken(std::string token) {
    RunWorker([this, token = std::move(token)] {
        std::vector<TokenHandler> handlers;
        {
            std::lock_guard lock(_mutex);
            for (const auto& [id, h] : _tokenHandlers) handlers.push_back(h);
        }
        // Called on copies with the lock released, so a handler may subscribe or unsubscribe
        // without deadlocking on _mutex.
        for (const auto& h : handlers) h(token);
    });
}

void CloudClient::DeliverMessage(PushMessage message) {
    std::vector<PushMessage> one;
    one.push_back(std::move(message));
    DeliverMessages(std::move(one));
}

void CloudClient::DeliverMessages(std::vector<PushMessage> messages) {
    std::lock_guard lock(_mutex);
    DeliverLocked(std::move(messages));
}

void CloudClient::QueueMessage(PushMessage message) {
    std::lock_guard lock(_mutex);
    // The check and the hold share one lock, so a subscriber cannot arrive between them and leave
    // the message stranded. DeliverMessage does not hold: with no subscribers its message reaches
    // nobody.
    if (_messageHandlers.empty()) {
        _heldMessages.push_back(std::move(message));
        return;
    }
    std::vector<PushMessage> one;
    one.push_back(std::move(message));
    DeliverLocked(std::move(one));
}

void CloudClient::DeliverLocked(std::vector<PushMessage> messages) {
    // Added directly, since RunWorker would lock the mutex the caller already holds. The thread
    // may start at once but waits at its own lock until the caller lets go.
    _workers.emplace_back([this, messages = std::move(messages)] {
        for (const auto& message : messages) {
            std::vector<MessageHandler> handlers;
            {
                // Handlers are read again for each message, so a change of subscriptions during a
                // burst counts from the next message. The map's order calls them by ascending id,
                // the order they subscribed.
                std::lock_guard lock(_mutex);
                for (const auto& [id, h] : _messageHandlers) handlers.push_back(h);
            }
            for (const auto& h : handlers) h(message);
        }
    });
}

// Takes _mutex itself, so it must not be called with it held.
void CloudClient::RunWorker(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _workers.emplace_back(std::move(work));
}

void CloudClient::WaitForDeliveries() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        // Swapped out so that joining happens without the lock; workers need it to copy handlers,
        // and waiting while holding it would deadlock. Call this from outside the workers, as a
        // thread cannot join itself.
        workers.swap(_workers);
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
}

} // namespace services
