#pragma once
#include "platform/engine/Event.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace device {

enum class RuntimePlatform { Linux, Android, IPhone };
std::string_view ToString(RuntimePlatform platform);

enum class LaunchOutcome { Launched, NoLaunchIntent, Failed };
struct LaunchResult {
    LaunchOutcome outcome = LaunchOutcome::NoLaunchIntent;
    std::string error;  // for Failed
};

// The application as the device sees it: its version and identifier, the platform, opening links,
// launching other apps, quitting and the deep link it was started with. The link opener and the app
// launcher are stand-ins: they record and journal what they are asked, and nothing is opened or started
// on the machine. Main thread only.
class Application {
public:
    Application() = delete;

    static const std::string& version();
    static const std::string& identifier();
    static RuntimePlatform platform();
    static void SetVersion(std::string version);
    static void SetPlatform(RuntimePlatform platform);

    static void OpenURL(std::string_view url);
    static const std::vector<std::string>& openedUrls();

    // Launches an installed app by package name. Nothing is installed here unless a test says so.
    static LaunchResult LaunchApp(std::string_view packageName);
    static void SetInstalledApps(std::set<std::string, std::less<>> packages);
    // Every launch fails with this message (the device's bridge throwing); none to launch again.
    static void SetLaunchFailure(std::optional<std::string> message);
    static const std::vector<std::string>& launchedApps();

    // Ends the frame loop after the current frame.
    static void Quit();
    static int quitRequests();

    // The link the application was started or woken with; empty when none.
    static const std::string& absoluteURL();
    // Sets the launch link without telling anyone (start-up, before the scenes run).
    static void SetAbsoluteURL(std::string url);
    // A link that arrives while running: stored, then the event is raised.
    static void ActivateDeepLink(std::string url);
    static engine::Event<const std::string&>& deepLinkActivated();

    // Back to a fresh start (tests).
    static void Reset();
};

} // namespace device
