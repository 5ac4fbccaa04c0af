// The device stand-ins: locale, memory, identifier, links, permissions.
#include "platform/app/Application.h"
#include "platform/app/Locale.h"
#include "platform/app/MemoryInfo.h"
#include "platform/app/NetworkInterfaces.h"
#include "platform/app/Permissions.h"
#include "platform/app/SystemInfo.h"

#include "tests/support/EngineFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// The device classes keep their settings in static state, so the fixture resets them all before
// each test; otherwise a result would depend on which test ran before.
class DeviceTest : public testing_support::EngineTest {
protected:
    // The process id in the folder's name keeps test programs running side by side from sharing
    // files.
    DeviceTest() : dir(std::filesystem::temp_directory_path() / ("device-test-" + std::to_string(::getpid()))) {
        device::Application::Reset();
        device::Locale::Reset();
        device::MemoryInfo::Reset();
        device::NetworkInterfaces::Reset();
        device::Permissions::Reset();
        device::SystemInfo::Reset();
        std::filesystem::create_directories(dir);
    }
    ~DeviceTest() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(DeviceTest, RegionComesFromTheLocaleText) {
    struct Case {
        // No value means that the locale is not set at all. An encoding after the dot or a
        // modifier after the @ is dropped, so "de_DE@euro" gives "de-DE". A malformed region costs
        // only the region ("en_123" gives "en"), but a malformed language as in "1x_YY" leaves
        // nothing. "C" and "POSIX" name no language.
        std::optional<std::string> text;
        std::optional<std::string> culture, region;
    } cases[] = {
        {"ar_SA.UTF-8", "ar-SA", "SA"}, {"en_US", "en-US", "US"},   {"de_DE@euro", "de-DE", "DE"},
        {"C", std::nullopt, std::nullopt}, {"C.UTF-8", std::nullopt, std::nullopt}, {"POSIX", std::nullopt, std::nullopt},
        {"ar", "ar", std::nullopt},       {"en_123", "en", std::nullopt}, {std::nullopt, std::nullopt, std::nullopt},
        {"1x_YY", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<unset>"));
        device::Locale::SetLocaleText(c.text);
        EXPECT_EQ(device::Locale::CultureName(), c.culture);
        EXPECT_EQ(device::Locale::Region(), c.region);
    }
}

TEST_F(DeviceTest, MemoryReadingInWholeGigabytes) {
    struct Case {
        const char* label;
        std::string text;
        // Total and used, where used is the total less the available memory: 7900000 - 2000000 =
        // 5900000 kB gives 6. The total of 7900000 kB gives 8, so values are rounded and not cut
        // off. No pair means the reading must fail, as it does when more is available than there
        // is.
        std::optional<std::pair<long, long>> gb;
    } cases[] = {
        {"usual", "MemTotal: 16384000 kB\nMemFree: 1 kB\nMemAvailable: 8192000 kB\n", std::pair{16L, 8L}},
        {"rounded", "MemTotal: 7900000 kB\nMemAvailable: 2000000 kB\n", std::pair{8L, 6L}},
        {"no available line", "MemTotal: 7900000 kB\n", std::nullopt},
        {"garbage", "hello\nMemTotal: lots\n", std::nullopt},
        {"available above total", "MemTotal: 100 kB\nMemAvailable: 200 kB\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto file = dir / "meminfo";
        // The unnamed stream closes at the end of the statement, so the text is on disk before it
        // is read, and it replaces the text of the case before.
        std::ofstream(file) << c.text;
        device::MemoryInfo::SetSource(file);
        auto r = device::MemoryInfo::Read();
        ASSERT_EQ(r.ok(), c.gb.has_value()) << r.error();
        if (c.gb) {
            EXPECT_EQ(r->totalGb, c.gb->first);
            EXPECT_EQ(r->usedGb, c.gb->second);
        }
    }
    // A file that cannot be opened is a failed reading, not one of zero gigabytes.
    device::MemoryInfo::SetSource(dir / "missing");
    EXPECT_FALSE(device::MemoryInfo::Read().ok());
}

TEST_F(DeviceTest, IdentifierIsStableAcrossRunsAndOwnerReadableOnly) {
    // The fixture makes only `dir`, so the folder "sub" has to be created along with the file.
    auto file = dir / "sub" / "device-id";
    device::SystemInfo::UseIdentifierFile(file);
    auto first = device::SystemInfo::deviceUniqueIdentifier();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32u);
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask strips the file type from the mode and leaves the permissions: 0600 lets the owner
    // read and write, and nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Forgets the identifier held in memory and the path too, which is why the path is set again.
    // The equal value after it can then only come from the file.
    device::SystemInfo::Reset();  // a later run
    device::SystemInfo::UseIdentifierFile(file);
    EXPECT_EQ(device::SystemInfo::deviceUniqueIdentifier(), first);

    std::ofstream(file) << "not an id\n";  // damaged: replaced by a new one
    device::SystemInfo::Reset();
    device::SystemInfo::UseIdentifierFile(file);
    EXPECT_NE(device::SystemInfo::deviceUniqueIdentifier(), first);
}

TEST_F(DeviceTest, LinksAreRecordedAndAppsLaunchOnlyWhenInstalled) {
    device::Application::OpenURL("https://example.org/page");
    device::Application::OpenURL("intent://x");
    // Links are kept in the order they were opened, whatever their scheme.
    EXPECT_EQ(device::Application::openedUrls(), (std::vector<std::string>{"https://example.org/page", "intent://x"}));
    // The same call before and after the app is listed as installed, so the list alone makes the
    // difference.
    EXPECT_EQ(device::Application::LaunchApp("com.other.app").outcome, device::LaunchOutcome::NoLaunchIntent);
    device::Application::SetInstalledApps({"com.other.app"});
    EXPECT_EQ(device::Application::LaunchApp("com.other.app").outcome, device::LaunchOutcome::Launched);

    std::string seen;
    device::Application::deepLinkActivated().Subscribe([&](const std::string& url) { seen = url; });
    device::Application::ActivateDeepLink("dunesprintorvan://join?room=R");
    EXPECT_EQ(seen, "dunesprintorvan://join?room=R");
    // The link is also kept for code that asks later, not only passed to those subscribed when it
    // arrived.
    EXPECT_EQ(device::Application::absoluteURL(), seen);

    // Only asks the engine to quit; the test goes on and reads the request.
    device::Application::Quit();
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(DeviceTest, PermissionRequestsAreAnsweredAsScripted) {
    const char* permission = "android.permission.POST_NOTIFICATIONS";
    EXPECT_FALSE(device::Permissions::HasUserAuthorized(permission));
    // The answer is set before the request, since the request is settled by the time the next line
    // checks it. A denial is not final: the same permission is granted on the second request.
    device::Permissions::SetAnswer(device::PermissionAnswer::Deny);
    device::Permissions::RequestUserPermission(permission);
    EXPECT_FALSE(device::Permissions::HasUserAuthorized(permission));
    device::Permissions::SetAnswer(device::PermissionAnswer::Grant);
    device::Permissions::RequestUserPermission(permission);
    EXPECT_TRUE(device::Permissions::HasUserAuthorized(permission));
    // The denied request counts as well as the granted one.
    EXPECT_EQ(device::Permissions::requests().size(), 2u);
}

TEST_F(DeviceTest, RealDeviceAnswersWithoutFailing) {
    // Reads the machine the test runs on, so only what holds everywhere is checked: the calls
    // succeed, and no interface is listed twice. An empty list passes.
    auto interfaces = device::NetworkInterfaces::List();
    ASSERT_TRUE(interfaces.ok()) << interfaces.error();
    // Starting j after i compares each pair once and never an entry with itself.
    for (std::size_t i = 0; i < interfaces->size(); ++i)
        for (std::size_t j = i + 1; j < interfaces->size(); ++j) EXPECT_NE((*interfaces)[i].name, (*interfaces)[j].name);
    EXPECT_TRUE(device::SystemInfo::deviceModel());
    EXPECT_TRUE(device::SystemInfo::operatingSystem());
}

} // namespace
