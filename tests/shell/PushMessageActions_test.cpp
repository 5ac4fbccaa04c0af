/*
 * Feeds push messages to PushMessageActions and checks what they open, log and store. A message is
 * turned into a record, the record is saved in the preferences, and then the first filled field
 * that stands for an action is carried out, unless a race or game scene holds it back. A click
 * without a record falls back on the saved one. Most checks call the handler directly; the later
 * ones go through the cloud client, its worker thread and the main-thread queue.
 */
#include "shell/PushMessageActions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/web/WebClient.h"
#include "shell/FirebaseManager.h"
#include "shell/PushToFeedbackHandler.h"
#include "shell/RaceState.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/ShellTest.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Orvanta::FCMNotification;
using Orvanta::PushMessageActions;
using Orvanta::UserPrefsManager;
using services::PushMessage;
using services::PushNotification;

using Data = std::vector<std::pair<std::string, std::string>>;

class PushMessageActionsTest : public shell_tests::ShellTest {
protected:
    // The manager comes first because the handler receives it with each call; the frame lets it
    // start.
    PushMessageActionsTest() : facade(engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>()) {
        Frames(1);
    }

    std::string Saved() const { return UserPrefsManager::GetString(UserPrefsManager::LAST_NOTIFICATION); }
    const std::vector<std::string>& Opened() const { return device::Application::openedUrls(); }
    // Skips the client and the queue, so the effects are visible as soon as the call returns.
    void Receive(PushMessage message) { actions.HandleMessage(facade, message); }

    Orvanta::FirebaseManager& facade;
    PushMessageActions actions;
};

// The saved record with only the named members filled; the rest null.
std::string SavedForm(const std::vector<std::pair<std::string, std::string>>& filled, bool withNotification = false) {
    // The saved text is compared as a whole, so the names must stand in the order in which the
    // record is written.
    static const char* kNames[] = {"title", "body", "link", "linkInApp", "pushToApp", "pushToImage", "pushToVideo",
                                   "appID", "pushToRate", "RateInApp", "roomId", "friendInvite", "pushToFeedback"};
    std::string out = "{";
    for (const char* name : kNames) {
        std::string value = "null";
        for (const auto& [key, text] : filled)
            if (key == name) value = "\"" + text + "\"";
        // A message with a notification part stores a missing title or body as an empty text,
        // where other fields stay null.
        if (withNotification && value == "null" && (std::string(name) == "title" || std::string(name) == "body")) value = "\"\"";
        // The size is 1 while only the brace is there, so the first member gets no comma in front.
        out += std::string(out.size() > 1 ? "," : "") + "\"" + name + "\":" + value;
    }
    return out + "}";
}

struct PriorityCase {
    const char* name;
    Data data;
    std::vector<std::string> opened;
    // Whether the manager is left with feedback still to be shown.
    bool pendingFeedback;
    // Whether the log says that nothing in the message could be acted on.
    bool noActionLine;
    std::string saved;
};

TEST_F(PushMessageActionsTest, TheFirstFilledFieldActsAndTheRecordIsSavedAsReceived) {
    device::Application::SetPlatform(device::RuntimePlatform::Android);
    // A room id or an invite is stored but does not count as an action. The invite is recognised
    // by its value: under the key roomId it fills both fields, under an unknown key just
    // friendInvite. A title among the data entries is not taken over, since titles come from the
    // notification part.
    const std::vector<PriorityCase> cases{
        {"link before feedback", {{"link", "https://a.example/x"}, {"pushToFeedback", "1"}}, {"https://a.example/x"}, false, false,
         SavedForm({{"link", "https://a.example/x"}, {"pushToFeedback", "1"}})},
        {"video stops the chain", {{"pushToVideo", "v"}, {"pushToRate", "com.x"}}, {}, false, false,
         SavedForm({{"pushToVideo", "v"}, {"pushToRate", "com.x"}})},
        {"empty link counts as absent", {{"link", ""}, {"linkInApp", "https://b.example/"}}, {"https://b.example/"}, false, false,
         SavedForm({{"link", ""}, {"linkInApp", "https://b.example/"}})},
        {"room only", {{"roomId", "R1"}}, {}, false, true, SavedForm({{"roomId", "R1"}})},
        {"invite under the room key", {{"roomId", "friendInvite"}}, {}, false, true,
         SavedForm({{"roomId", "friendInvite"}, {"friendInvite", "friendInvite"}})},
        {"invite under another key", {{"whatever", "friendInvite"}}, {}, false, true, SavedForm({{"friendInvite", "friendInvite"}})},
        {"title key is unknown", {{"title", "T"}}, {}, false, true, SavedForm({})},
        {"rate opens the store page, escaped", {{"pushToRate", "com.a&b=c"}},
         {"https://store.android.example/store/apps/details?id=com.a%26b%3Dc"}, false, false, SavedForm({{"pushToRate", "com.a&b=c"}})},
        {"rate in app", {{"RateInApp", "https://rate.example/"}}, {"https://rate.example/"}, false, false,
         SavedForm({{"RateInApp", "https://rate.example/"}})},
        {"feedback", {{"pushToFeedback", "yes"}}, {}, true, false, SavedForm({{"pushToFeedback", "yes"}})},
        {"nothing", {}, {}, false, true, SavedForm({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened links, the pending flag and the log would otherwise carry over into the next
        // case. The platform is set again after the reset because the rating cases depend on
        // Android.
        device::Application::Reset();
        device::Application::SetPlatform(device::RuntimePlatform::Android);
        facade.SetHasPendingFeedback(false);
        log.Clear();
        Receive(PushMessage{std::nullopt, c.data});
        EXPECT_EQ(Opened(), c.opened);
        EXPECT_EQ(facade.HasPendingFeedback(), c.pendingFeedback);
        EXPECT_EQ(log.Contains("No actionable data found in notification."), c.noActionLine) << log.Dump();
        // The record keeps each received field, including those that lost to an earlier one, and
        // an empty link stays an empty text.
        EXPECT_EQ(Saved(), c.saved);
    }
}

TEST_F(PushMessageActionsTest, TitleAndBodyAreEmptyTextsWithANotificationPartAndNullWithout) {
    // A notification part with a title but no body.
    Receive(PushMessage{PushNotification{"Hi", std::nullopt}, {}});
    EXPECT_EQ(Saved(), SavedForm({{"title", "Hi"}}, true));
    EXPECT_THAT(Saved(), testing::HasSubstr("\"body\":\"\""));
    EXPECT_TRUE(log.Contains("Notification object is not null."));
    EXPECT_TRUE(log.Contains("Notification Body: "));

    // Data alone, so both texts must be null and not empty.
    Receive(PushMessage{std::nullopt, {{"roomId", "R"}}});
    EXPECT_THAT(Saved(), testing::StartsWith("{\"title\":null,\"body\":null,"));
    EXPECT_TRUE(log.Contains("Notification object is null."));
}

TEST_F(PushMessageActionsTest, TraceLinesFollowEachEntryInOrder) {
    Receive(PushMessage{std::nullopt, {{"linkInApp", "x"}, {"odd", "v"}, {"roomId", "friendInvite"}}});
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) lines.push_back(line.text);
    // Other lines may be logged besides these, so the matcher asks for a superset and not an equal
    // list.
    EXPECT_THAT(lines, testing::IsSupersetOf({"KeyValuePairlinkInApp: x", "KeyValuePairodd: v", "linkInApp: x",
                                              "OnMessageReceived 2", "Unknown key: odd with value: v",
                                              "OnMessageReceived 10", "OnMessageReceived 9", "OnMessageReceived 11"}));
    // An unknown key is reported as an error, yet the entries after it are still read.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Unknown key: odd with value: v"));
}

TEST_F(PushMessageActionsTest, OnlyHttpsLinksOpenAndPackageNamesAreChecked) {
    // The scheme may be in capitals, but it must be https with a host after it. A missing host, a
    // blank or a line break makes the link fail, as does another scheme.
    const std::vector<std::pair<std::string, bool>> links{
        {"https://ok.example/page?a=1", true}, {"HTTPS://ok.example/", true}, {"javascript:alert(1)", false},
        {"intent://scan#Intent;end", false}, {"file:///etc/passwd", false}, {"http://plain.example/", false},
        {"https://", false}, {"https:///path", false}, {"https://a.example/\nx", false}, {"https://a b.example/", false},
    };
    for (const auto& [link, opens] : links) {
        SCOPED_TRACE(link);
        device::Application::Reset();
        log.Clear();
        Receive(PushMessage{std::nullopt, {{"link", link}}});
        EXPECT_EQ(Opened().size(), opens ? 1u : 0u);
        // The error must appear exactly when the link was refused, so a refusal is never silent.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Push link not opened: only https links are opened"), !opens);
    }

    device::Application::SetInstalledApps({"com.friend.app"});
    Receive(PushMessage{std::nullopt, {{"pushToApp", "com.friend.app"}}});
    EXPECT_EQ(device::Application::launchedApps(), std::vector<std::string>{"com.friend.app"});
    // A well-formed name that is not on the installed list gives a different error from the
    // malformed name below.
    Receive(PushMessage{std::nullopt, {{"pushToApp", "com.missing"}}});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Launch intent is null. App not installed."));
    Receive(PushMessage{std::nullopt, {{"pushToApp", "com.x; rm -rf /"}}});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to open app: not a package name"));
    // Still the one launch from the first message; neither failure started anything.
    EXPECT_EQ(device::Application::launchedApps().size(), 1u);
    // Makes the launch of an installed app fail, whose reason must then appear in the log.
    device::Application::SetLaunchFailure("activity gone");
    Receive(PushMessage{std::nullopt, {{"pushToApp", "com.friend.app"}}});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to open app: activity gone"));
}

TEST_F(PushMessageActionsTest, RatingLinksFollowThePlatform) {
    device::Application::SetPlatform(device::RuntimePlatform::IPhone);
    // On this platform the id becomes the last part of the store path, where Android passes it as
    // a query value.
    Receive(PushMessage{std::nullopt, {{"pushToRate", "id42"}}});
    Receive(PushMessage{std::nullopt, {{"RateInApp", "https://rate.example/"}}});  // Android only
    // One address: the second message opened nothing.
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://store.ios.example/app/id42"});
}

TEST_F(PushMessageActionsTest, DuringARaceOrInAGameSceneAMessageIsSavedAndNothingActs) {
    auto& race = engine::GameObject::Create("Race").AddComponent<Orvanta::FirebaseManager>();  // any component runs it
    Orvanta::RaceState::SetRunning(&race, true);
    Receive(PushMessage{std::nullopt, {{"link", "https://a.example/"}}});
    EXPECT_TRUE(Opened().empty());
    // Saving comes before the check for a race, so the message is not lost.
    EXPECT_EQ(Saved(), SavedForm({{"link", "https://a.example/"}}));
    // The race flag is cleared so that the scene alone holds back the next message.
    Orvanta::RaceState::SetRunning(&race, false);
    engine->RegisterScene(7, "GameScene", [](engine::Scene&) {});
    engine->LoadScene(7);
    Frames(1);
    Receive(PushMessage{std::nullopt, {{"roomId", "R"}}});
    // A message with just a room id normally logs this line, so its absence shows that the search
    // for an action was not even begun.
    EXPECT_FALSE(log.Contains("No actionable data found in notification."));
    EXPECT_EQ(Saved(), SavedForm({{"roomId", "R"}}));
}

TEST_F(PushMessageActionsTest, WithoutARecordTheSavedOneActsAndACorruptedOneIsIgnored) {
    UserPrefsManager::SetString(UserPrefsManager::LAST_NOTIFICATION, SavedForm({{"link", "https://saved.example/"}}));
    // No record is given, so the handler loads the one from the preferences.
    actions.HandleNotificationClick(facade, std::nullopt);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://saved.example/"});

    // Cut-off JSON, an array instead of an object, a number where a text belongs, and no JSON at
    // all.
    for (const char* corrupted : {"{\"link\":", "[1,2]", "{\"link\":5}", "not json"}) {
        SCOPED_TRACE(corrupted);
        UserPrefsManager::SetString(UserPrefsManager::LAST_NOTIFICATION, corrupted);
        EXPECT_FALSE(PushMessageActions::LoadNotification().has_value());
        // Cleared after the direct load above, so the single line counted below comes from the
        // click.
        log.Clear();
        actions.HandleNotificationClick(facade, std::nullopt);
        EXPECT_EQ(log.Count("The saved notification cannot be read and is ignored"), 1) << log.Dump();
        // The one link opened before the loop; corrupted records open nothing more.
        EXPECT_EQ(Opened().size(), 1u);
    }
}

TEST_F(PushMessageActionsTest, FeedbackMessagesOpenTheFormOrWarn) {
    // There is no feedback handler yet, so the request is remembered in the manager and a warning
    // is logged.
    Receive(PushMessage{std::nullopt, {{"pushToFeedback", "1"}}});
    EXPECT_TRUE(facade.HasPendingFeedback());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "PushToFeedbackHandler.Instance is null"));

    auto& form = engine::GameObject::Create("Form");
    // Hidden at first, so its later activation is the work of the message.
    form.SetActive(false);
    engine::GameObject::Create("Handler").AddComponent<Orvanta::PushToFeedbackHandler>().FeedbackForm = &form;
    Frames(1);
    Receive(PushMessage{std::nullopt, {{"pushToFeedback", "1"}}});
    EXPECT_TRUE(form.activeSelf());
}

TEST_F(PushMessageActionsTest, ManyMessagesFromAWorkerAreHandledOnTheMainThreadInOrder) {
    facade.SetPushMessageHandler(std::make_shared<PushMessageActions>());
    auto& client = services::CloudClient::Default();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> seenOn;
    // Runs on the delivering thread and notes its id; the vector is read only after Deliver.
    client.SubscribeMessageReceived([&](const PushMessage&) { seenOn.push_back(std::this_thread::get_id()); });
    client.SubscribeMessageReceived([&facade = facade](const PushMessage& m) {
        // The message is captured by value, because the reference is good just for the callback
        // while the posted function runs later on the main thread.
        engine::MainThreadQueue::Post([&facade, m] { facade.OnMessageReceived(m); });
    });
    std::vector<PushMessage> burst;
    for (int i = 0; i < 50; ++i) burst.push_back(PushMessage{std::nullopt, {{"roomId", "room" + std::to_string(i)}}});
    client.DeliverMessages(burst);
    Deliver(1);
    ASSERT_EQ(seenOn.size(), 50u);
    EXPECT_NE(seenOn.front(), mainThread);
    // Each message overwrites the saved record, so finding room49 shows that the last one sent was
    // also handled last.
    EXPECT_EQ(Saved(), SavedForm({{"roomId", "room49"}}));
    EXPECT_EQ(log.Count("No actionable data found in notification."), 50);
}

TEST_F(PushMessageActionsTest, AMessageForAnAppNotYetSubscribedWaitsForTheSubscription) {
    auto& client = services::CloudClient::Default();
    // Queued while nobody listens; the client must keep it and hand it to the first subscriber.
    client.QueueMessage(PushMessage{std::nullopt, {{"roomId", "early"}}});
    client.WaitForDeliveries();
    std::vector<std::string> rooms;
    client.SubscribeMessageReceived([&](const PushMessage& m) { rooms.push_back(m.data.at(0).second); });
    // Delivery happens elsewhere, so the test waits before it goes on to the second message.
    client.WaitForDeliveries();
    client.QueueMessage(PushMessage{std::nullopt, {{"roomId", "later"}}});
    client.WaitForDeliveries();
    EXPECT_EQ(rooms, (std::vector<std::string>{"early", "later"}));
}

TEST_F(PushMessageActionsTest, TheTestKeyWaitsWhileThePlayerTypes) {
    auto source = std::make_shared<input::ScriptedInputSource>();
    // The input source is global, which is why the test takes it out again at its end.
    input::Input::SetSource(source);
    PushMessageActions::testImageUrl = "http://127.0.0.1:9/test.png";  // nothing listens: the download fails
    facade.SetPushMessageHandler(std::make_shared<PushMessageActions>());
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    auto& field = engine::GameObject::Create("Name", &canvas.transform()).AddComponent<ui::InputField>();
    Frames(1);

    // While the field has the focus, the P belongs to the text and must not start the test
    // download.
    field.ActivateInputField();
    source->TapKey(input::KeyCode::P);
    Frames(1);
    EXPECT_EQ(web::WebClient::Default().InFlight(), 0u);

    Frames(1);  // the key is up again
    field.DeactivateInputField();
    source->TapKey(input::KeyCode::P);
    Frames(1);
    // The same key now starts one request, which shows that the focus alone had held it back.
    EXPECT_EQ(web::WebClient::Default().InFlight(), 1u);
    input::Input::SetSource(nullptr);
}

} // namespace
