// The first scene as the game builds it: start-up of every service of the shell, in time order, and a
// reload of build index 0 as after a lost room.
#include "game/FirstScene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "shell/AddressablesManager.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"
#include "shell/LocalNotificationScheduler.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/ShellTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Orvanta::AddressablesManager;
using Orvanta::FirebaseManager;

class FirstSceneTest : public shell_tests::ShellTest {
protected:
    FirstSceneTest() {
        engine->RegisterScene(0, "FirstScene", game::BuildFirstScene);
        // An empty main menu at its address: what the first scene loads, without the game behind it.
        engine->RegisterSceneByName(std::string(AddressablesManager::MAIN_MENU_SCENE_ADDRESS), [](engine::Scene&) {});
        journalPath = std::filesystem::temp_directory_path() / ("journal-first-" + std::to_string(::getpid()));
        std::filesystem::remove(journalPath);
        EXPECT_TRUE(services::Journal::Open(journalPath));
        services::CloudClient::Default().ScriptTokenRequest("tok-3141");
        engine->LoadScene(0);
    }
    ~FirstSceneTest() override {
        services::Journal::Close();
        std::filesystem::remove(journalPath);
    }

    struct Line {
        std::string kind;
        long frame;
        json::Value fields;
    };
    std::vector<Line> Journal() {
        std::vector<Line> lines;
        std::ifstream in(journalPath);
        for (std::string text; std::getline(in, text);) {
            auto value = json::Parse(text);
            EXPECT_TRUE(value.ok()) << text;
            if (!value.ok()) continue;
            lines.push_back({(*value)["kind"].get<std::string>(), (*value)["frame"].get<long>(), *value});
        }
        return lines;
    }
    // Frame of the first journal line of `kind` (and a matching field), -1 when none.
    long FirstFrame(const std::string& kind, const char* field = nullptr, const char* value = nullptr) {
        for (const auto& l : Journal())
            if (l.kind == kind && (!field || (l.fields.contains(field) && l.fields[field] == value))) return l.frame;
        return -1;
    }
    int Count(const std::string& kind, const char* field = nullptr, const char* value = nullptr) {
        int n = 0;
        for (const auto& l : Journal())
            if (l.kind == kind && (!field || (l.fields.contains(field) && l.fields[field] == value))) ++n;
        return n;
    }

    std::filesystem::path journalPath;
};

TEST_F(FirstSceneTest, StartUpTimeline) {
    Seconds(4.0f);
    Deliver(2);
    const std::string address(AddressablesManager::MAIN_MENU_SCENE_ADDRESS);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Scene '" + address + "' loaded and activated.")) << log.Dump();
    EXPECT_EQ(engine->GetActiveScene().name(), address);

    // 60 frames a second: the first scene is built at the end of frame 1.
    long mainMenu = FirstFrame("scene_load");
    long ads = FirstFrame("ad_request", "action", "initialize");
    long permission = FirstFrame("permission_request");
    long check = FirstFrame("dependency_check");
    long analyticsOn = FirstFrame("analytics_collection");
    long crashOn = FirstFrame("crash_collection");
    long reminders = FirstFrame("notification_scheduled");
    EXPECT_GE(mainMenu, 2);
    EXPECT_LE(mainMenu, 5);
    EXPECT_GE(reminders, 2);
    EXPECT_LE(reminders, 3);
    EXPECT_GE(ads, 120);  // 2 s after its start
    EXPECT_LE(ads, 125);
    EXPECT_GE(permission, 180);  // one frame, 1 s, 2 s
    EXPECT_LE(permission, 190);
    EXPECT_EQ(check, permission);
    EXPECT_GT(analyticsOn, check);
    EXPECT_LE(crashOn, analyticsOn + 1);
    EXPECT_EQ(Count("crash_key"), 10);
    EXPECT_EQ(Count("notification_scheduled"), 11);
    EXPECT_EQ(Count("analytics_event", "name", "AdNetwork"), 1);
    EXPECT_EQ(Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::FCM_TOKEN), "tok-3141");

    // The persistent services outlived the first scene; its controller did not.
    EXPECT_TRUE(FirebaseManager::Instance);
    EXPECT_NE(AddressablesManager::Instance(), nullptr);
    EXPECT_NE(Orvanta::LocalNotificationScheduler::Instance(), nullptr);
    EXPECT_EQ(engine::Engine::FindAll<Orvanta::AdsManager>().size(), 1u);
    EXPECT_EQ(engine::Engine::FindObject("SplashScreenController"), nullptr);

    // Tokens reach neither the log nor the journal.
    EXPECT_FALSE(log.Contains("tok-3141"));
    std::ifstream in(journalPath);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("tok-3141"), std::string::npos);
}

class CountingHandler final : public Orvanta::PushMessageHandler {
public:
    int handled = 0;
    void HandleMessage(FirebaseManager&, const services::PushMessage&) override { ++handled; }
};

TEST_F(FirstSceneTest, ReloadingTheFirstSceneKeepsOneOfEachServiceAndHandlesAPushOnce) {
    auto handler = std::make_shared<CountingHandler>();
    FirebaseManager::SetPushMessageHandler(handler);
    Seconds(4.0f);
    Deliver(2);
    FirebaseManager* facade = FirebaseManager::Instance.Get();
    AddressablesManager* loader = AddressablesManager::Instance();
    ASSERT_NE(facade, nullptr);
    log.Clear();

    engine->LoadScene(0);  // a lost room or connection during play
    Seconds(4.0f);
    Deliver(2);

    EXPECT_EQ(FirebaseManager::Instance.Get(), facade);
    EXPECT_EQ(AddressablesManager::Instance(), loader);
    EXPECT_EQ(engine::Engine::FindAll<FirebaseManager>().size(), 1u);
    EXPECT_EQ(engine::Engine::FindAll<AddressablesManager>().size(), 1u);
    EXPECT_EQ(engine::Engine::FindAll<Orvanta::AdsManager>().size(), 1u);
    EXPECT_EQ(engine::Engine::FindAll<Orvanta::LocalNotificationScheduler>().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Duplicate instance of AdsManager detected. Destroying AdsManager."));
    // Start-ups ran once; the main menu came back through the first loader, which let go of the old one.
    EXPECT_EQ(services::CloudClient::Default().dependencyChecks(), 1);
    EXPECT_EQ(Count("ad_request", "action", "initialize"), 1);
    EXPECT_EQ(Count("notification_scheduled"), 11);
    EXPECT_EQ(Count("scene_load"), 2);
    EXPECT_EQ(services::AddressLoader::Default().LiveHandles(), 1);
    EXPECT_EQ(engine->GetActiveScene().name(), std::string(AddressablesManager::MAIN_MENU_SCENE_ADDRESS));
    EXPECT_EQ(services::CloudClient::Default().MessageSubscribers(), 1u);

    services::CloudClient::Default().DeliverMessage({services::PushNotification{"Hi", "There"}, {{"pushToRate", "x"}}});
    Deliver(2);
    EXPECT_EQ(handler->handled, 1);
}

} // namespace
