#include "shell/FirebaseManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/ShellTest.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

using Orvanta::FirebaseManager;
using Orvanta::UserPrefsManager;
using services::AnalyticsEvent;
using testing::ElementsAre;
using testing::Pair;

// Describes one complete Android device before any facade exists. The crash-key tests expect
// exactly these values, so a change in the constructor has to be carried over to them.
class FirebaseManagerTest : public shell_tests::ShellTest {
protected:
    FirebaseManagerTest() {
        device::Application::SetVersion("2.3.4");
        device::Application::SetPlatform(device::RuntimePlatform::Android);
        device::SystemInfo::SetOperatingSystem("Android OS 14");
        device::SystemInfo::SetDeviceModel("Pixel 8");
        device::SystemInfo::SetDeviceUniqueIdentifier("device-123");
        // The region part of the locale becomes the "country" crash key: "ar_SA.UTF-8" gives "SA".
        device::Locale::SetLocaleText("ar_SA.UTF-8");
        device::NetworkInterfaces::SetScripted(std::vector<device::NetworkInterface>{
            {"lo", false, {{device::AddressFamily::IPv4, "127.0.0.1"}}},
            {"wlan0", true, {{device::AddressFamily::IPv6, "fe80::1"}, {device::AddressFamily::IPv4, "192.168.1.20"}}},
        });
        WriteMeminfo(6, 2);  // 6 GB in all, 2 GB available: 4 used
    }

    // Takes whole gigabytes and writes them in kB, as /proc/meminfo does: 6 becomes 6291456 kB.
    // MemFree is kept at a tiny 1000 kB so that a free figure of 2 GB can only have come from
    // MemAvailable.
    void WriteMeminfo(long totalGb, long availableGb) {
        // The process id keeps test processes that run side by side from overwriting each other's
        // file. Later calls in one process reuse the path and replace the contents.
        meminfo = std::filesystem::temp_directory_path() / ("meminfo-" + std::to_string(::getpid()));
        std::ofstream out(meminfo);
        out << "MemTotal:       " << totalGb * 1024 * 1024 << " kB\n"
            << "MemFree:        1000 kB\n"
            << "MemAvailable:   " << availableGb * 1024 * 1024 << " kB\n";
        // The text may still be in the buffer of `out` at this point and is sure to be in the file
        // only when the function returns. That is early enough, as start-up reads memory about one
        // second in.
        device::MemoryInfo::SetSource(meminfo);
    }
    ~FirebaseManagerTest() override { std::filesystem::remove(meminfo); }

    // The component belongs to an object held by the engine, so the returned reference ends with
    // that object or with the engine. A test that resets `engine` must call this again.
    FirebaseManager& AddFacade(const std::string& name = "FirebaseManager") {
        return engine::GameObject::Create(name).AddComponent<FirebaseManager>();
    }
    // Start-up: one frame, 1 s, 2 s, then the check; its continuation and the token on the main thread.
    void RunStartUp() {
        // The check is due between 3.0 and 3.1 s, so 3.2 s passes it with a small margin.
        Seconds(3.2f);
        Deliver(2);
    }
    services::CloudClient& client() { return services::CloudClient::Default(); }

    std::filesystem::path meminfo;
};

// ---------------------------------------------------------------- cleaning

struct CleaningCase {
    const char* label;
    // Raw arguments in the order LogEvent takes them; `sent` holds the same three after cleaning.
    std::string event, parameter, value;
    std::optional<AnalyticsEvent> sent;  // none: dropped with the warning
};

// Repeats bytes, so the result has n UTF-16 units only when `s` is a single ASCII character. An n
// of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Pins the cleaning rules: a name keeps letters, digits and underscores, gets "E_" in front unless
// it starts with a letter, and ends at 40 units. A value also keeps dash and dot, gets no prefix
// and ends at 100 units. Other characters become one underscore per UTF-16 unit, so "(" gives one
// and an emoji gives two.
TEST_F(FirebaseManagerTest, LogEventCleansNamesAndValuesInUtf16Units) {
    const std::string car = "\xF0\x9F\x9A\x97";  // U+1F697, two UTF-16 units
    // With the "E_" prefix these 39 digits make 41 units, one too many. The expected name keeps
    // only 38 of them, which shows that the prefix counts towards the limit of 40.
    const std::string digits39 = Repeat("1234567890", 4).substr(0, 39);
    // Two groups need care when adding cases. An emoji across a cut loses its second unit: 39
    // letters plus an emoji end in a single underscore, 40 units in all. Blank fields drop the
    // event, and blank includes no-break space, ideographic space and line separator, but not the
    // zero-width space, which becomes an underscore.
    const CleaningCase cases[] = {
        {"plain", "SceneOpened", "SceneIndex", "2", AnalyticsEvent{"SceneOpened", "SceneIndex", "2"}},
        {"name punctuation and digit start", "2nd Try!", "p", "v", AnalyticsEvent{"E_2nd_Try_", "p", "v"}},
        {"underscore start", "e", "_count", "v", AnalyticsEvent{"e", "E__count", "v"}},
        {"39 digits", digits39, "p", "v", AnalyticsEvent{"E_" + digits39.substr(0, 38), "p", "v"}},
        {"40 letters kept", Repeat("a", 40), "p", "v", AnalyticsEvent{Repeat("a", 40), "p", "v"}},
        {"41 letters cut", Repeat("a", 41), "p", "v", AnalyticsEvent{Repeat("a", 40), "p", "v"}},
        {"emoji at the name cut", Repeat("a", 39) + car, "p", "v", AnalyticsEvent{Repeat("a", 39) + "_", "p", "v"}},
        {"arabic name", "\xD8\xAD\xD8\xAF\xD8\xAB", "p", "v", AnalyticsEvent{"E____", "p", "v"}},
        {"accented letter", "caf\xC3\xA9", "p", "v", AnalyticsEvent{"caf_", "p", "v"}},
        {"value brackets and spaces", "e", "p", "Drift King (Blue)", AnalyticsEvent{"e", "p", "Drift_King__Blue_"}},
        {"value arabic letters", "e", "p", "\xD8\xB3\xD9\x8A\xD8\xA7\xD8\xB1\xD8\xA9", AnalyticsEvent{"e", "p", "_____"}},
        {"value dash and dot kept", "e", "p", "v1.2-beta_3", AnalyticsEvent{"e", "p", "v1.2-beta_3"}},
        {"value emoji", "e", "p", car + "x", AnalyticsEvent{"e", "p", "__x"}},
        {"value 100 kept", "e", "p", Repeat("b", 100), AnalyticsEvent{"e", "p", Repeat("b", 100)}},
        {"value 150 cut", "e", "p", Repeat("b", 150), AnalyticsEvent{"e", "p", Repeat("b", 100)}},
        {"emoji at the value cut", "e", "p", Repeat("b", 99) + car, AnalyticsEvent{"e", "p", Repeat("b", 99) + "_"}},
        {"zero-width space is not blank", "e", "p", "\xE2\x80\x8B", AnalyticsEvent{"e", "p", "_"}},
        {"spaces around letters", "e", "p", "  a ", AnalyticsEvent{"e", "p", "__a_"}},
        {"value spaces only", "Ev", "P", "   ", std::nullopt},
        {"value no-break spaces", "Ev", "P", "\xC2\xA0\xC2\xA0", std::nullopt},
        {"value ideographic space", "Ev", "P", "\xE3\x80\x80", std::nullopt},
        {"value tab and newline", "Ev", "P", "\t\n", std::nullopt},
        {"empty value", "Ev", "P", "", std::nullopt},
        {"empty event", "", "P", "v", std::nullopt},
        {"line separator parameter", "Ev", "\xE2\x80\xA8", "v", std::nullopt},
    };
    // One facade serves all the cases and no frame is run, so events must go out without waiting
    // for start-up.
    auto& facade = AddFacade();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the reset, events of earlier cases would add up and the size check below would
        // fail from the second sent event on.
        client().Reset();
        log.Clear();
        facade.LogEvent(c.event, c.parameter, c.value);
        if (c.sent) {
            // ASSERT, since the next lines index the first event. A failure here ends the whole
            // test, so the cases after it do not run.
            ASSERT_EQ(client().events().size(), 1u);
            EXPECT_EQ(client().events()[0].name, c.sent->name);
            EXPECT_EQ(client().events()[0].parameterName, c.sent->parameterName);
            EXPECT_EQ(client().events()[0].parameterValue, c.sent->parameterValue);
            EXPECT_FALSE(log.Contains("Sanitized"));
        } else {
            EXPECT_TRUE(client().events().empty());
            EXPECT_EQ(log.Count("Sanitized Analytics event has empty field: "), 1) << log.Dump();
        }
    }
}

// The value is three blank characters. Replacing them one by one would give "___", so the empty
// ParamValue in the warning shows that blankness is decided before replacement. The two names
// appear in their cleaned form, not as passed in.
TEST_F(FirebaseManagerTest, DroppedEventWarningShowsTheCleanedFields) {
    AddFacade().LogEvent("2nd Try!", "_count", " \xC2\xA0 ");
    EXPECT_TRUE(client().events().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Sanitized Analytics event has empty field: Event='E_2nd_Try_', ParamName='E__count', ParamValue=''"))
        << log.Dump();
}

// ---------------------------------------------------------------- start-up

TEST_F(FirebaseManagerTest, StartUpReadsMemoryAfterOneSecondAndStartsTheServiceAfterThreeMore) {
    AddFacade();
    // Brackets the first wait from both sides: nothing is read at 0.95 s, and one read has
    // happened by 1.15 s.
    Seconds(0.95f);
    EXPECT_EQ(device::MemoryInfo::reads(), 0);
    Seconds(0.2f);
    EXPECT_EQ(device::MemoryInfo::reads(), 1);
    EXPECT_EQ(FirebaseManager::TotalMemorySize(), 6);
    EXPECT_EQ(FirebaseManager::UsedMemorySize(), 4);
    EXPECT_EQ(FirebaseManager::FreeMemorySize(), 2);

    Seconds(1.7f);  // 2.85 s
    EXPECT_TRUE(device::Permissions::requests().empty());
    EXPECT_EQ(client().dependencyChecks(), 0);
    int frames = 0;
    // Steps one frame at a time so that the clock below shows the very frame in which the check
    // went out. The cap of 60 frames ends the loop if the check never comes.
    while (client().dependencyChecks() == 0 && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(engine::Time::time(), 3.0f);
    EXPECT_LE(engine::Time::time(), 3.1f);
    EXPECT_THAT(device::Permissions::requests(), ElementsAre("android.permission.POST_NOTIFICATIONS"));
    EXPECT_EQ(client().dependencyChecks(), 1);
    EXPECT_FALSE(client().analyticsCollectionEnabled());  // the answer comes in a later frame

    Deliver(2);
    EXPECT_TRUE(client().analyticsCollectionEnabled());
    EXPECT_TRUE(client().tokenRegistrationOnInit());
    EXPECT_TRUE(client().crashCollectionEnabled());
    EXPECT_EQ(client().TokenSubscribers(), 1u);
    EXPECT_EQ(client().MessageSubscribers(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Cloud Services initialized and notification options set."));
    EXPECT_EQ(client().tokenRequests(), 1);
}

// The permission is set before the facade exists, as start-up looks at it later. Skipping the
// question must not skip the dependency check that follows it.
TEST_F(FirebaseManagerTest, GrantedPermissionIsNotAskedAgain) {
    device::Permissions::SetGranted("android.permission.POST_NOTIFICATIONS", true);
    AddFacade();
    RunStartUp();
    EXPECT_TRUE(device::Permissions::requests().empty());
    EXPECT_EQ(client().dependencyChecks(), 1);
}

TEST_F(FirebaseManagerTest, CallsToTheClientComeInTheDocumentedOrder) {
    auto path = std::filesystem::temp_directory_path() / ("journal-fb-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    // Opened before the facade is added so that the permission request, the first entry expected,
    // is recorded. It is closed before the file is read back.
    ASSERT_TRUE(services::Journal::Open(path));
    AddFacade();
    RunStartUp();
    services::Journal::Close();

    std::vector<std::string> kinds;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto value = json::Parse(line);
        // The journal holds one JSON object per line, and its "kind" names the call.
        ASSERT_TRUE(value.ok()) << line;
        kinds.push_back((*value)["kind"].get<std::string>());
    }
    std::filesystem::remove(path);
    // Collection is switched on before the ten crash keys are set. Both subscriptions, for tokens
    // and for messages, stand before the token is requested.
    std::vector<std::string> expected{"permission_request", "dependency_check", "analytics_collection",
                                      "token_registration_on_init", "crash_collection"};
    expected.insert(expected.end(), 10, "crash_key");
    expected.insert(expected.end(), {"push_subscribe", "push_subscribe", "token_request"});
    EXPECT_EQ(kinds, expected);
}

TEST_F(FirebaseManagerTest, TheCrashServiceGetsAStableDigestOfTheDeviceIdentifierNeverTheIdentifier) {
    auto path = std::filesystem::temp_directory_path() / ("journal-fb-id-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    ASSERT_TRUE(services::Journal::Open(path));
    // Runs a whole start-up for one identifier and returns the "device_id" key it produced. The
    // journal stays open across all three runs, so the search at the end covers both identifiers.
    auto keyOf = [&](const std::string& identifier) {
        // The old engine has to go first: assigning a new one directly would construct it while
        // the old one still lives.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        // Clears the keys of the previous run, which the search below could otherwise return as
        // the answer for this identifier.
        client().Reset();
        device::SystemInfo::SetDeviceUniqueIdentifier(identifier);
        AddFacade();
        RunStartUp();
        for (const auto& [key, value] : client().customKeys())
            if (key == "device_id") return value;
        // ADD_FAILURE rather than ASSERT or FAIL, because those return without a value and this
        // lambda returns a string.
        ADD_FAILURE() << "no device_id key";
        return std::string();
    };
    const std::string first = keyOf("device-123");
    const std::string again = keyOf("device-123");
    const std::string other = keyOf("device-124");
    services::Journal::Close();
    std::ifstream in(path);
    const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);

    // 64 lower-case hex digits, that is 32 bytes.
    EXPECT_EQ(first.size(), 64u) << first;
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(first, again) << "one key for every report of a device";
    EXPECT_NE(first, other);
    EXPECT_NE(journal.find(first), std::string::npos) << "the digest is what goes out";
    // "device-12" is the common beginning of both identifiers, so one search rules out either of
    // them.
    EXPECT_EQ(journal.find("device-12"), std::string::npos) << journal;
}

// ElementsAre fixes the order as well as the values. The three disk_space keys carry the figures
// from WriteMeminfo: 2 available, 6 in all, 4 used. The device_id value is left open here because
// the digest has its own test.
TEST_F(FirebaseManagerTest, CrashKeysDescribeTheAppAndDeviceInOrder) {
    AddFacade();
    RunStartUp();
    EXPECT_THAT(client().customKeys(),
                ElementsAre(Pair("app_version", "2.3.4"), Pair("platform", "Android"), Pair("os_version", "Android OS 14"),
                            Pair("device_type", "Pixel 8"), Pair("device_id", testing::_),
                            Pair("free_disk_space", "2 GB"), Pair("total_disk_space", "6 GB"),
                            Pair("used_disk_space", "4 GB"), Pair("country", "SA"),
                            Pair("local_ip_address", "192.168.1.20")));
}

// One device fault and the single crash key in which it should show.
struct CrashKeyCase {
    const char* label;
    // Run after the normal device values are set, so it needs to change only the one that is at
    // fault.
    std::function<void()> arrange;
    std::string key;
    std::optional<std::string> value;  // none: the key is not set
    const char* error;                 // logged error, or null
};

TEST_F(FirebaseManagerTest, CrashKeysFallBackWhenTheDeviceGivesNoAnswer) {
    // A missing answer gives a fallback text and the key is still set. Only the failing network
    // query leaves its key out; the address is the last of the ten keys, so no others are lost
    // with it.
    const CrashKeyCase cases[] = {
        {"no system description", [] { device::SystemInfo::SetOperatingSystem(std::nullopt); }, "os_version", "Unknown", nullptr},
        {"no model", [] { device::SystemInfo::SetDeviceModel(std::nullopt); }, "device_type", "Unknown", nullptr},
        {"no identifier", [] { device::SystemInfo::SetDeviceUniqueIdentifier(std::nullopt); }, "device_id", "Unknown", nullptr},
        {"culture without region", [] { device::Locale::SetLocaleText("C.UTF-8"); }, "country", "Unknown", nullptr},
        {"language only", [] { device::Locale::SetLocaleText("ar"); }, "country", "Unknown", nullptr},
        {"no up interface with IPv4",
         [] {
             // Neither interface qualifies: eth0 has an IPv4 address but is down, wlan0 is up but
             // has only IPv6.
             device::NetworkInterfaces::SetScripted(std::vector<device::NetworkInterface>{
                 {"eth0", false, {{device::AddressFamily::IPv4, "10.0.0.5"}}},
                 {"wlan0", true, {{device::AddressFamily::IPv6, "fe80::1"}}}});
         },
         "local_ip_address", "No Network Adapters with an IPv4 address in the system!", nullptr},
        {"memory plugin fails", [] { device::MemoryInfo::SetFailure("no plugin"); }, "total_disk_space", "0 GB",
         "MemoryInfo failed: no plugin"},
        {"network query fails", [] { device::NetworkInterfaces::SetFailure("getifaddrs: denied"); }, "local_ip_address",
         std::nullopt, "Crash Reports initialization failed: getifaddrs: denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case in a fresh engine with fresh stand-ins.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        shell_tests::ResetStandIns();
        FirebaseManagerTest::WriteMeminfo(6, 2);
        // The fixture's constructor ran once for the whole loop, so its values are given again
        // here and the fault of one case cannot carry over into the next. The version is left out,
        // as no case looks at "app_version".
        device::Application::SetPlatform(device::RuntimePlatform::Android);
        device::SystemInfo::SetOperatingSystem("Android OS 14");
        device::SystemInfo::SetDeviceModel("Pixel 8");
        device::SystemInfo::SetDeviceUniqueIdentifier("device-123");
        device::Locale::SetLocaleText("ar_SA.UTF-8");
        device::NetworkInterfaces::SetScripted(std::vector<device::NetworkInterface>{
            {"wlan0", true, {{device::AddressFamily::IPv4, "192.168.1.20"}}}});
        log.Clear();
        // Must come after the normal values, which would overwrite the fault, and before the
        // facade, whose start-up reads them.
        c.arrange();
        AddFacade();
        RunStartUp();
        // Stays empty when the key was never set, which is what a case with no value expects.
        std::optional<std::string> got;
        for (const auto& [k, v] : client().customKeys())
            if (k == c.key) got = v;
        EXPECT_EQ(got, c.value);
        if (c.error) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << log.Dump();
        }
        // The start-up goes on after a crash-key failure.
        EXPECT_EQ(client().MessageSubscribers(), 1u);
    }
}

// One failed reading serves the total, used and free figures alike, so exactly three keys show "0
// GB".
TEST_F(FirebaseManagerTest, MemoryFailureGivesZeroForAllThreeFigures) {
    device::MemoryInfo::SetFailure("no plugin");
    AddFacade();
    RunStartUp();
    int zeros = 0;
    for (const auto& [k, v] : client().customKeys())
        if (v == "0 GB") ++zeros;
    EXPECT_EQ(zeros, 3);
}

TEST_F(FirebaseManagerTest, CrashClientFailureLeavesTheLaterKeysUnset) {
    // The first three keys go through and the fourth fails, which leaves app_version, platform and
    // os_version. The failure ends only the crash-key step: subscriptions and the token request
    // still follow.
    client().ScriptCustomKeyFailure(3, "crash client down");
    AddFacade();
    RunStartUp();
    ASSERT_EQ(client().customKeys().size(), 3u);
    EXPECT_EQ(client().customKeys().back().first, "os_version");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Crash Reports initialization failed: crash client down"));
    EXPECT_EQ(client().TokenSubscribers(), 1u);
    EXPECT_EQ(client().tokenRequests(), 1);
}

// A bad status stops start-up before any collection, key, subscription or token request. LogEvent
// does not depend on that outcome and still passes its event to the client.
TEST_F(FirebaseManagerTest, UnavailableDependenciesLeaveTheServiceOffButEventsStillGo) {
    client().ScriptDependencyCheck(services::DependencyStatus::UnavailableMissing);
    auto& facade = AddFacade();
    RunStartUp();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cloud Services dependencies unavailable: UnavailableMissing"));
    EXPECT_FALSE(client().analyticsCollectionEnabled());
    EXPECT_FALSE(client().crashCollectionEnabled());
    EXPECT_TRUE(client().customKeys().empty());
    EXPECT_EQ(client().TokenSubscribers(), 0u);
    EXPECT_EQ(client().tokenRequests(), 0);
    facade.LogEvent("SceneOpened", "SceneIndex", "1");
    EXPECT_EQ(client().events().size(), 1u);
}

// Here the check itself throws instead of answering with a status. The exception is caught and
// logged with its own text, and start-up ends there.
TEST_F(FirebaseManagerTest, ACheckThatCannotStartIsLoggedAndNothingElseHappens) {
    client().ScriptDependencyCheckThrows("no service on this device");
    AddFacade();
    RunStartUp();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cloud Services initialization failed: no service on this device"));
    EXPECT_FALSE(client().analyticsCollectionEnabled());
    EXPECT_EQ(client().MessageSubscribers(), 0u);
}

// ---------------------------------------------------------------- token

// Records the thread of every save, to show that tokens are written on the main thread.
class ThreadRecordingStore final : public prefs::PreferenceStore {
public:
    // Filled by whichever thread saves; the test reads it once the deliveries are over.
    std::vector<std::thread::id> saveThreads;

protected:
    // Writes nothing and reports success, so a save leaves only its thread behind.
    bool Persist(const Changes&) override {
        saveThreads.push_back(std::this_thread::get_id());
        return true;
    }
};

TEST_F(FirebaseManagerTest, TokenFromTheRequestIsStoredOnTheMainThreadAndNeverLogged) {
    auto store = std::make_unique<ThreadRecordingStore>();
    // Taken before the move, since `store` is empty afterwards. The preferences own the object
    // from then on, so the pointer is good only while they keep this store.
    auto* recording = store.get();
    prefs::Prefs::Use(std::move(store));
    client().ScriptTokenRequest("secret-token-1");
    AddFacade();
    Seconds(3.2f);
    Frames(1);  // the check's answer: the request goes out on a worker thread
    client().WaitForDeliveries();
    // The worker may finish before or after this frame's main-thread queue ran; either way the
    // next frame has stored it, and only the main thread ever wrote the store.
    Frames(1);
    EXPECT_EQ(UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN), "secret-token-1");
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(recording->saveThreads.empty());
    for (auto id : recording->saveThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(log.Contains("secret-token-1"));
}

TEST_F(FirebaseManagerTest, StoredTokenMeansNoRequest) {
    // Stored before the facade is added, because start-up looks for a saved token before it asks
    // for one.
    UserPrefsManager::SetString(UserPrefsManager::FCM_TOKEN, "kept");
    AddFacade();
    RunStartUp();
    EXPECT_EQ(client().tokenRequests(), 0);
    EXPECT_EQ(UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN), "kept");
}

TEST_F(FirebaseManagerTest, FailedOrEmptyTokenRequestIsLogged) {
    // No value stands for a request that failed, an empty string for one that succeeded with
    // nothing in it. Both give the same error, and the preference key stays absent instead of
    // holding an empty token.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(answer ? "empty token" : "failed request");
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        shell_tests::ResetStandIns();
        log.Clear();
        client().ScriptTokenRequest(answer);
        AddFacade();
        RunStartUp();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to retrieve Cloud Services token."));
        EXPECT_FALSE(UserPrefsManager::HasKey(UserPrefsManager::FCM_TOKEN));
    }
}

TEST_F(FirebaseManagerTest, TokenEventFromAWorkerIsStoredInTheNextFrame) {
    AddFacade();
    RunStartUp();
    client().DeliverToken("secret-token-2");
    client().WaitForDeliveries();
    // Waiting for the worker only queues the token; a frame has to run to store it. The test
    // compares with this token rather than with an empty string because start-up makes a request
    // of its own, whose answer may already be stored.
    EXPECT_NE(UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN), "secret-token-2");
    Frames(1);
    EXPECT_EQ(UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN), "secret-token-2");
    EXPECT_FALSE(log.Contains("secret-token-2"));
}

// ---------------------------------------------------------------- one facade

class CountingHandler final : public Orvanta::PushMessageHandler {
public:
    // What the last call saw, for the tests to compare: how often it ran, on which thread and for
    // which facade.
    int handled = 0;
    std::thread::id thread;
    FirebaseManager* facade = nullptr;
    void HandleMessage(FirebaseManager& f, const services::PushMessage&) override {
        ++handled;
        thread = std::this_thread::get_id();
        facade = &f;
    }
};

// The first facade keeps Instance, and the second takes its whole object with it. One dependency
// check and one handled message show that the second neither ran a start-up nor stayed subscribed.
TEST_F(FirebaseManagerTest, ALaterFacadeRemovesItselfWithoutStartingAgain) {
    // Shared, so the test can still read the counts after handing the handler to the facade class.
    auto handler = std::make_shared<CountingHandler>();
    FirebaseManager::SetPushMessageHandler(handler);
    auto& first = AddFacade("First");
    AddFacade("Second");
    // Gives the second object a frame in which to go away before it is looked up by name.
    Frames(1);
    EXPECT_EQ(FirebaseManager::Instance.Get(), &first);
    EXPECT_EQ(engine::Engine::FindObject("Second"), nullptr);
    RunStartUp();
    EXPECT_EQ(client().dependencyChecks(), 1);

    client().DeliverMessage({services::PushNotification{"t", "b"}, {{"link", "https://example.org"}}});
    Deliver();
    EXPECT_EQ(handler->handled, 1);
    EXPECT_EQ(handler->facade, &first);
    EXPECT_EQ(handler->thread, std::this_thread::get_id());
}

TEST_F(FirebaseManagerTest, DestroyedFacadeUnsubscribesAndIgnoresLateMessages) {
    auto handler = std::make_shared<CountingHandler>();
    FirebaseManager::SetPushMessageHandler(handler);
    auto& facade = AddFacade();
    RunStartUp();
    // A message with data only and no notification part.
    client().DeliverMessage({std::nullopt, {{"roomId", "r1"}}});
    client().WaitForDeliveries();  // queued for the main thread
    // The message is already in the main-thread queue when the facade goes. The two frames after
    // this let the queue run, and the queued work must find the facade gone and leave the handler
    // alone.
    engine::Engine::DestroyImmediate(&facade.gameObject());
    Frames(2);
    EXPECT_EQ(client().MessageSubscribers(), 0u);
    EXPECT_EQ(client().TokenSubscribers(), 0u);
    EXPECT_EQ(handler->handled, 0);
}

} // namespace
