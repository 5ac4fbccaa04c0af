/*
 * Holds what the application knows about itself in one process-wide state, which the static
 * methods read and change. Requests to open links, launch apps or quit are noted there and written
 * to the journal. Quitting also reaches the engine's frame loop, and an arriving deep link is
 * passed on to the event's handlers.
 */
#include "platform/app/Application.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Journal.h"

namespace device {
namespace {

struct AppState {
    std::string version = "1.0.0";
    std::string identifier = "com.orvanta.dunesprint";
    RuntimePlatform platform = RuntimePlatform::Linux;
    std::vector<std::string> openedUrls;
    // The transparent comparator lets a string_view be looked up without building a std::string
    // first.
    std::set<std::string, std::less<>> installed;
    std::vector<std::string> launched;
    std::optional<std::string> launchFailure;
    int quitRequests = 0;
    std::string absoluteUrl;
    engine::Event<const std::string&> deepLinkActivated;
};

AppState& State() {
    // Built at the first call, so code that runs during static initialisation finds it ready.
    static AppState state;
    return state;
}

} // namespace

std::string_view ToString(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Linux: return "Linux";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhone: return "iOS";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Linux";
}

const std::string& Application::version() { return State().version; }
const std::string& Application::identifier() { return State().identifier; }
RuntimePlatform Application::platform() { return State().platform; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }

void Application::OpenURL(std::string_view url) {
    auto& s = State();
    s.openedUrls.emplace_back(url);
    services::Journal::Record("open_link", {{"url", std::string(url)}});
}

// Hands out the live list, not a copy: later OpenURL calls add to it and Reset empties it.
const std::vector<std::string>& Application::openedUrls() { return State().openedUrls; }

// The journal entry is written before the outcome is known, so failed attempts appear there too,
// while launchedApps lists successes only.
LaunchResult Application::LaunchApp(std::string_view packageName) {
    auto& s = State();
    services::Journal::Record("app_launch", {{"package", std::string(packageName)}});
    // Checked before the installed set, so a scripted failure also covers packages that are not
    // installed.
    if (s.launchFailure) return {LaunchOutcome::Failed, *s.launchFailure};
    if (!s.installed.contains(packageName)) return {LaunchOutcome::NoLaunchIntent, {}};
    s.launched.emplace_back(packageName);
    return {LaunchOutcome::Launched, {}};
}

void Application::SetInstalledApps(std::set<std::string, std::less<>> packages) { State().installed = std::move(packages); }
void Application::SetLaunchFailure(std::optional<std::string> message) { State().launchFailure = std::move(message); }
const std::vector<std::string>& Application::launchedApps() { return State().launched; }

void Application::Quit() {
    ++State().quitRequests;
    services::Journal::Record("quit");
    // A quit may be asked for when no engine exists; it is then still counted and journaled.
    if (engine::Engine::Exists()) engine::Engine::Get().RequestQuit();
}

int Application::quitRequests() { return State().quitRequests; }

const std::string& Application::absoluteURL() { return State().absoluteUrl; }
void Application::SetAbsoluteURL(std::string url) { State().absoluteUrl = std::move(url); }

void Application::ActivateDeepLink(std::string url) {
    auto& s = State();
    // Stored before the event is raised, so a handler that reads absoluteURL sees the new link. In
    // the journal, "join?room=7" becomes "join"; without a question mark, find returns npos and
    // substr keeps the whole text.
    s.absoluteUrl = std::move(url);
    // Without its query: an invite link carries a room password.
    services::Journal::Record("deep_link", {{"url", s.absoluteUrl.substr(0, s.absoluteUrl.find('?'))}});
    std::string copy = s.absoluteUrl;  // handlers may set another
    s.deepLinkActivated.Raise(copy);
}

engine::Event<const std::string&>& Application::deepLinkActivated() { return State().deepLinkActivated; }

// Fields are restored one by one, with the defaults of AppState repeated here. A new field or a
// changed default must be carried over to this list.
void Application::Reset() {
    auto& s = State();
    s.version = "1.0.0";
    s.identifier = "com.orvanta.dunesprint";
    s.platform = RuntimePlatform::Linux;
    s.openedUrls.clear();
    s.installed.clear();
    s.launched.clear();
    s.launchFailure.reset();
    s.quitRequests = 0;
    s.absoluteUrl.clear();
    s.deepLinkActivated.Clear();
}

} // namespace device
