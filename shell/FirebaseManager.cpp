/*
 * Runs the cloud service for the whole game from a single surviving object. Once creation has
 * settled which copy holds the role, a start-up routine reads the memory figures, asks for
 * notification permission if it is missing and starts the dependency check. Only an available
 * result switches on collection, sets the crash keys, subscribes to tokens and messages and looks
 * for a token. Token and message callbacks pass through the main-thread queue, ending in the
 * preferences or the message handler. Analytics events take a separate path that needs none of
 * these steps.
 */
#include "shell/FirebaseManager.h"

#include "platform/app/Application.h"
#include "platform/app/Locale.h"
#include "platform/app/MemoryInfo.h"
#include "platform/app/Permissions.h"
#include "platform/app/SystemInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/text/Sha256.h"
#include "platform/text/Utf.h"
#include "shell/NetworkAddress.h"
#include "shell/UserPrefsManager.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Orvanta {
namespace {

constexpr std::string_view kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
// Both limits are applied after cleaning, when only ASCII is left, so units, characters and bytes
// are the same count.
constexpr std::size_t kMaxNameUnits = 40;
constexpr std::size_t kMaxValueUnits = 100;

services::CloudClient& Client() { return services::CloudClient::Default(); }

std::string Product() { return std::string(services::CloudClient::kProductName); }

// White space as the platform's string test counts it, per UTF-16 unit.
bool IsWhiteSpaceUnit(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Empty text counts as blank too, which is what lets CleanName call front() after this test.
bool IsBlank(const std::u16string& units) {
    for (char16_t c : units)
        if (!IsWhiteSpaceUnit(c)) return false;
    return true;
}

// Every unit the cleaning keeps is ASCII, so the result converts unit by unit.
std::string FromAsciiUnits(const std::u16string& units) { return std::string(units.begin(), units.end()); }

// "2 players" first becomes "2_players" and then "E_2_players". A character outside the Basic
// Multilingual Plane takes two UTF-16 units and so leaves two underscores.
std::string CleanName(std::string_view name) {
    std::u16string units = text::ToUtf16(name);
    if (IsBlank(units)) return {};
    for (char16_t& c : units)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_') c = u'_';
    // The prefix goes in before the cut, so it counts towards the 40 units. A leading underscore
    // also gets it: "_x" becomes "E__x".
    if (!IsAsciiLetter(units.front())) units.insert(0, u"E_");
    if (units.size() > kMaxNameUnits) units.resize(kMaxNameUnits);
    return FromAsciiUnits(units);
}

// Unlike a name, a value may begin with any kept character, so numbers survive: "-1.5 s" becomes
// "-1.5_s".
std::string CleanValue(std::string_view value) {
    std::u16string units = text::ToUtf16(value);
    if (IsBlank(units)) return {};
    for (char16_t& c : units)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_' && c != u'-' && c != u'.') c = u'_';
    if (units.size() > kMaxValueUnits) units.resize(kMaxValueUnits);
    return FromAsciiUnits(units);
}

// Treats a missing value and an empty one alike, so a crash key does not end up blank.
std::string OrUnknown(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string("Unknown");
}

// The device identifier is the sign-in's only credential, so crash reports (and the journal) carry
// a digest of it: the same for every report of a device, and no way back to the identifier.
std::string CrashDeviceKey(const std::optional<std::string>& identifier) {
    if (!identifier || identifier->empty()) return "Unknown";
    return text::Sha256Hex("Dunesprint crash report device\n" + *identifier);
}

} // namespace

void FirebaseManager::OnCreated() {
    // The second test lets the holder itself pass; only a different live facade makes this copy
    // give way. Once the earlier holder is gone, Instance tests false and a new copy can take the
    // role.
    if (Instance && Instance.Get() != this) {
        // The first scene was loaded again: the facade already running keeps its role.
        engine::Engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::Engine::KeepAcrossLoads(gameObject());
}

void FirebaseManager::OnStarted() {
    // Keeps a copy that lost the role from running the start-up a second time.
    if (Instance.Get() != this) return;
    StartRoutine(StartUpRoutine());
}

void FirebaseManager::OnFrame() {
    // The handler is static and so shared by all copies; the role test keeps it from being driven
    // by more than one of them in a frame.
    if (Instance.Get() == this && _pushMessageHandler) _pushMessageHandler->OnFrame(*this);
}

void FirebaseManager::OnDestroyed() {
    // Only this facade's own subscriptions; a removed copy has none.
    if (_tokenSubscription) Client().Unsubscribe(_tokenSubscription);
    if (_messageSubscription) Client().Unsubscribe(_messageSubscription);
    // Zero stands for no subscription, so the tests above skip a facade whose dependency check
    // never succeeded.
    _tokenSubscription = _messageSubscription = 0;
}

void FirebaseManager::LogEvent(std::string_view eventName, std::string_view parameterName,
                               std::string_view parameterValue) {
    std::string name = CleanName(eventName);
    std::string parameter = CleanName(parameterName);
    std::string value = CleanValue(parameterValue);
    // Tested after cleaning, but only blank input ends up empty: a name such as "!!!" becomes
    // "E____" and is sent.
    if (name.empty() || parameter.empty() || value.empty()) {
        engine::Log::Warning("Sanitized " + std::string(services::CloudClient::kAnalyticsName) +
                             " event has empty field: Event='" + name + "', ParamName='" + parameter +
                             "', ParamValue='" + value + "'");
        return;
    }
    // Callers all over the game send events; a client failure must not reach them.
    try {
        Client().LogEvent(name, parameter, value);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(services::CloudClient::kAnalyticsName) + " event not sent: " + e.what());
    }
}

// The order matters: the memory figures must be in place before the dependency check, because its
// result leads to SetCrashKeys, which copies them. The waits add up to about three seconds and one
// frame before the check begins.
engine::Routine FirebaseManager::StartUpRoutine() {
    co_await engine::NextFrame();
    co_await ReadMemoryRoutine();
    co_await engine::WaitForSeconds(2.0f);

    if (!device::Permissions::HasUserAuthorized(kNotificationPermission))
        device::Permissions::RequestUserPermission(kNotificationPermission);  // the answer is not awaited

    try {
        // The answer may come after this object is gone, so the callback holds a Ref and tests it
        // instead of using a bare this. The surrounding catch covers starting the check, not a
        // callback that runs later.
        Client().CheckAndFixDependenciesAsync([self = engine::Ref<FirebaseManager>(this)](services::DependencyStatus status) {
            if (self) self->OnDependenciesChecked(status);
        });
    } catch (const std::exception& e) {
        engine::Log::Error(Product() + " initialization failed: " + e.what());
    }
}

// Fills the static figures behind the memory getters. A failure is logged and sets them to 0, so
// the crash keys read "0 GB" and start-up goes on.
engine::Routine FirebaseManager::ReadMemoryRoutine() {
    co_await engine::WaitForSeconds(1.0f);
    auto reading = device::MemoryInfo::Read();
    if (reading) {
        _totalMemorySize = reading->totalGb;
        _usedMemorySize = reading->usedGb;
    } else {
        engine::Log::Error(std::string(device::MemoryInfo::kPluginName) + " failed: " + reading.error());
        _totalMemorySize = 0;
        _usedMemorySize = 0;
    }
}

void FirebaseManager::OnDependenciesChecked(services::DependencyStatus status) {
    // Any other status ends start-up here: no subscriptions, crash keys or token request follow.
    // LogEvent does not depend on this result.
    if (status != services::DependencyStatus::Available) {
        engine::Log::Error(Product() + " dependencies unavailable: " + std::string(services::ToString(status)));
        return;
    }
    auto& client = Client();
    client.SetAnalyticsCollectionEnabled(true);
    client.SetTokenRegistrationOnInitEnabled(true);
    SetCrashKeys();

    // The client calls these on its own threads: only a handle crosses over, and the work runs on the
    // main thread.
    engine::Ref<FirebaseManager> self(this);
    // The token is copied into the queued task, since the reference belongs to the client's call.
    // The Ref is tested only when the task runs, as the facade may be destroyed while it waits in
    // the queue.
    _tokenSubscription = client.SubscribeTokenReceived([self](const std::string& token) {
        engine::MainThreadQueue::Post([self, token] {
            if (self) self->OnTokenReceived(token);
        });
    });
    _messageSubscription = client.SubscribeMessageReceived([self](const services::PushMessage& message) {
        engine::MainThreadQueue::Post([self, message] {
            if (self) self->OnMessageReceived(message);
        });
    });
    engine::Log::Info(Product() + " initialized and notification options set.");
    // Comes after the subscriptions, so a token event raised by the request already has a
    // receiver.
    RetrieveToken();
}

// Pairs each key with a function that yields its text or an error, then sets them in list order.
// The local address is the one value here that can report an error, and it stands last, so that
// error leaves the other keys set.
void FirebaseManager::SetCrashKeys() {
    auto fail = [](std::string_view message) {
        engine::Log::Error(std::string(services::CloudClient::kCrashName) + " initialization failed: " + std::string(message));
    };
    using Value = std::function<device::Result<std::string>()>;
    // Wraps a text known now in the same callable form as the values looked up later, so one loop
    // can handle both.
    auto fixed = [](std::string text) -> Value {
        return [text = std::move(text)] { return device::Result<std::string>::Ok(text); };
    };
    auto gb = [](std::int64_t figure) { return std::to_string(figure) + " GB"; };
    // Values are taken one by one in key order, so a failure leaves only the later keys unset.
    const std::vector<std::pair<std::string, Value>> keys{
        {"app_version", fixed(device::Application::version())},
        {"platform", fixed(std::string(device::ToString(device::Application::platform())))},
        {"os_version", [] { return device::Result<std::string>::Ok(OrUnknown(device::SystemInfo::operatingSystem())); }},
        {"device_type", [] { return device::Result<std::string>::Ok(OrUnknown(device::SystemInfo::deviceModel())); }},
        {"device_id", [] { return device::Result<std::string>::Ok(CrashDeviceKey(device::SystemInfo::deviceUniqueIdentifier())); }},
        {"free_disk_space", fixed(gb(FreeMemorySize()))},
        {"total_disk_space", fixed(gb(TotalMemorySize()))},
        {"used_disk_space", fixed(gb(UsedMemorySize()))},
        {"country", [] { return device::Result<std::string>::Ok(OrUnknown(device::Locale::Region())); }},
        {"local_ip_address", NetworkAddress::LocalIPv4},
    };
    try {
        Client().SetCrashCollectionEnabled(true);
        // An exception from the client also ends the loop, and keys already set stay set.
        for (const auto& [key, value] : keys) {
            auto text = value();
            if (!text) {
                fail(text.error());
                return;
            }
            Client().SetCustomKey(key, *text);
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void FirebaseManager::RetrieveToken() {
    // A stored token makes the request unnecessary; a newer one still arrives through the
    // subscription and replaces it.
    if (!UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN).empty()) return;
    // Neither callback captures the facade, because the preferences are reached through static
    // calls; the token is therefore saved even if this object is gone by then. The write is queued
    // to run on the main thread.
    Client().RequestTokenAsync([](std::optional<std::string> token) {
        engine::MainThreadQueue::Post([token = std::move(token)] {
            if (token && !token->empty())
                UserPrefsManager::SetString(UserPrefsManager::FCM_TOKEN, *token);
            else
                engine::Log::Error("Failed to retrieve " + Product() + " token.");
        });
    });
}

// Overwrites whatever is stored, unlike RetrieveToken, which leaves an existing token alone.
void FirebaseManager::OnTokenReceived(const std::string& token) {
    UserPrefsManager::SetString(UserPrefsManager::FCM_TOKEN, token);
}

// Without a handler the message is dropped, not kept for one set later.
void FirebaseManager::OnMessageReceived(const services::PushMessage& message) {
    if (_pushMessageHandler) _pushMessageHandler->HandleMessage(*this, message);
}

} // namespace Orvanta
