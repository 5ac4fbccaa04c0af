/*
 * Turns a push message's data into a notification record, saves it, and carries out at most one
 * action from it. HandleMessage copies known keys through a table of member pointers, then hands
 * the record to HandleNotificationClick, which checks for a race and walks the fields in a fixed
 * order. Links and app launches go to the device at once, while an image is downloaded in a
 * routine on the facade and reaches the shared canvas after its checks.
 */
#include "shell/PushMessageActions.h"

#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/json/Json.h"
#include "platform/ui/InputField.h"
#include "platform/web/WebClient.h"
#include "shell/Constants.h"
#include "shell/FirebaseManager.h"
#include "shell/PushToFeedbackHandler.h"
#include "shell/RaceState.h"
#include "shell/SafeLinks.h"
#include "shell/SharedCanvas.h"
#include "shell/StoreLinks.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"

#include <array>
#include <utility>

namespace Orvanta {
namespace {

using Field = std::optional<std::string> FCMNotification::*;

// Ties a data key to the member it fills, so one loop serves the whole table. A new key needs a
// row in kKeys, and a branch in HandleNotificationClick if it is to do anything.
struct KeyRule {
    std::string_view key;
    Field field;
    std::string_view trace;  // empty: none
};

// The data keys a message may carry, matched exactly.
constexpr std::array<KeyRule, 10> kKeys{{
    {"link", &FCMNotification::link, "OnMessageReceived 1"},
    {"linkInApp", &FCMNotification::linkInApp, "OnMessageReceived 2"},
    {"pushToApp", &FCMNotification::pushToApp, "OnMessageReceived 3"},
    {"pushToImage", &FCMNotification::pushToImage, "OnMessageReceived 4"},
    {"pushToVideo", &FCMNotification::pushToVideo, "OnMessageReceived 5"},
    {"appID", &FCMNotification::appID, "OnMessageReceived 6"},
    {"pushToRate", &FCMNotification::pushToRate, "OnMessageReceived 7"},
    {"RateInApp", &FCMNotification::RateInApp, "OnMessageReceived 8"},
    {"roomId", &FCMNotification::roomId, "OnMessageReceived 9"},
    {"pushToFeedback", &FCMNotification::pushToFeedback, ""},
}};

// An absent field and an empty one both count as not filled, so a key sent without a value lets
// the next field have its turn.
bool Filled(const std::optional<std::string>& field) { return field && !field->empty(); }

bool OnAndroid() { return device::Application::platform() == device::RuntimePlatform::Android; }

} // namespace

void PushMessageActions::HandleMessage(FirebaseManager& facade, const services::PushMessage& message) {
    using engine::Log;
    for (const auto& [key, value] : message.data) Log::Info("KeyValuePair" + key + ": " + value);

    FCMNotification notification;
    if (message.notification) {
        const auto& part = *message.notification;
        Log::Info("Notification object is not null.");
        Log::Info("Notification Title: " + part.title.value_or(""));
        Log::Info("Notification Body: " + part.body.value_or(""));
        notification.title = part.title.value_or("");
        notification.body = part.body.value_or("");
    } else {
        Log::Info("Notification object is null.");
    }

    for (const auto& [key, value] : message.data) {
        Log::Info(key + ": " + value);
        Log::Info("OnMessageReceived 1");
        const KeyRule* rule = nullptr;
        for (const auto& candidate : kKeys)
            if (candidate.key == key) rule = &candidate;
        if (rule) {
            // With key "roomId" and value "42" this sets roomId to "42" and logs
            // "OnMessageReceived 9".
            notification.*(rule->field) = value;
            if (!rule->trace.empty()) Log::Info(std::string(rule->trace));
        } else {
            Log::Error("Unknown key: " + key + " with value: " + value);
            Log::Info("OnMessageReceived 10");
        }
        // This tests the value, not the key, so it applies alongside the table and also to a key
        // just logged as unknown.
        if (value == "friendInvite") {
            notification.friendInvite = value;
            Log::Info("OnMessageReceived 11");
        }
    }

    // Saving must stay ahead of the next call, which takes the record by move and may return
    // without acting on it.
    SaveNotification(notification);
    HandleNotificationClick(facade, std::move(notification));
}

// Leads straight to ShowImage, so the test image is neither saved as a notification nor subject to
// the race check.
void PushMessageActions::OnFrame(FirebaseManager& facade) {
    // Typing a "p" into a name or room field is not a press of the test key.
    if (!input::Input::GetKeyDown(input::KeyCode::P) || ui::InputField::Focused()) return;
    ShowImage(facade, testImageUrl, testAppId);
}

void PushMessageActions::SaveNotification(const FCMNotification& notification) {
    UserPrefsManager::SetString(UserPrefsManager::LAST_NOTIFICATION, json::Write(notification));
}

std::optional<FCMNotification> PushMessageActions::LoadNotification() {
    const std::string saved = UserPrefsManager::GetString(UserPrefsManager::LAST_NOTIFICATION);
    if (saved.empty()) return std::nullopt;
    auto notification = json::Read<FCMNotification>(saved);
    if (!notification) {
        engine::Log::Error("The saved notification cannot be read and is ignored: " + notification.error());
        return std::nullopt;
    }
    return *notification;
}

// Two separate signs are checked: a race reported to RaceState, and the gameplay scene being
// active even when no race is reported. Exists() comes before Get() so that the scene is asked for
// only when there is an engine.
bool PushMessageActions::ActionsHeld() {
    if (RaceState::IsRaceRunning()) return true;
    return engine::Engine::Exists() && engine::Engine::Get().GetActiveScene().name() == Constants::SceneName::GAMEPLAY_SCENE;
}

// Passing no notification means the last saved one is used, and it is read only once the race
// check has passed. The first filled field wins: a message with both link and pushToImage opens
// the link and shows no image.
void PushMessageActions::HandleNotificationClick(FirebaseManager& facade, std::optional<FCMNotification> notification) {
    // A message in the middle of a race would take the player out of it.
    if (ActionsHeld()) {
        engine::Log::Info("Push message saved; no action while a race is running.");
        return;
    }
    if (!notification) notification = LoadNotification();
    if (!notification) return;
    const FCMNotification& n = *notification;
    if (Filled(n.link)) return OpenURL(*n.link);
    if (Filled(n.linkInApp)) return OpenURL(*n.linkInApp);
    if (Filled(n.pushToApp)) return OpenApp(*n.pushToApp);
    if (Filled(n.pushToImage)) return ShowImage(facade, *n.pushToImage, n.appID);
    if (Filled(n.pushToVideo)) return;
    if (Filled(n.pushToRate)) return OpenRatingPage(*n.pushToRate);
    if (Filled(n.RateInApp)) return OpenRateInApp(*n.RateInApp);
    if (Filled(n.pushToFeedback)) return HandlePushtoFeedback(facade);
    // Also reached when only roomId, friendInvite or appID is filled: the first two have no branch
    // above, and appID is merely passed along with pushToImage.
    engine::Log::Info("No actionable data found in notification.");
}

void PushMessageActions::OpenURL(const std::string& url) {
    if (!SafeLinks::IsHttpsLink(url)) {
        engine::Log::Error("Push link not opened: only https links are opened, not " + SafeLinks::ForLog(url));
        return;
    }
    device::Application::OpenURL(url);
}

void PushMessageActions::OpenApp(const std::string& appID) {
    if (!SafeLinks::IsPackageName(appID)) {
        engine::Log::Error("Failed to open app: not a package name: " + SafeLinks::ForLog(appID));
        return;
    }
    const device::LaunchResult result = device::Application::LaunchApp(appID);
    if (result.outcome == device::LaunchOutcome::NoLaunchIntent)
        engine::Log::Error("Launch intent is null. App not installed.");
    else if (result.outcome == device::LaunchOutcome::Failed)
        engine::Log::Error("Failed to open app: " + result.error);
}

void PushMessageActions::ShowImage(FirebaseManager& facade, const std::string& url, std::optional<std::string> appID) {
    // Without an identifier there is no link to lead to, so nothing would be shown.
    if (!appID) {
        engine::Log::Warning("Push image without \"appID\": no dialog is shown.");
        return;
    }
    // An identifier that is present but empty skips this test, which would refuse it, and still
    // gets a dialog.
    if (!appID->empty() && !SafeLinks::IsPackageName(*appID)) {
        engine::Log::Error("Push image not shown: \"appID\" is not a package name: " + SafeLinks::ForLog(*appID));
        return;
    }
    std::string link = StoreLinks::MarketDetails(*appID);
    // The callback runs after this method has returned, so it owns the link by value. The canvas
    // is looked up when the image arrives, as it may be gone by then.
    facade.StartRoutine(DownloadPushImage(url, [link = std::move(link)](std::shared_ptr<const ui::Texture> image) {
        if (SharedCanvas* canvas = SharedCanvas::Instance()) canvas->ShowPushToImageDialog(std::move(image), link);
    }));
}

// Both parameters are taken by value because the routine resumes after the caller's arguments may
// be gone; references could dangle across the wait. The callback runs only on success; a failed
// download or a refused picture is logged and ends the routine.
engine::Routine PushMessageActions::DownloadPushImage(std::string url,
                                                      std::function<void(std::shared_ptr<const ui::Texture>)> onComplete) {
    web::Request request = web::Request::Get(std::move(url));
    request.decodeImage = true;
    request.maxResponseBytes = kMaxImageBytes;
    request.timeoutSeconds = kImageTimeoutSeconds;
    ScopedOperation op(web::WebClient::Default().Send(std::move(request)));
    co_await engine::WaitFor(op->AsAsync());
    if (!op->Succeeded()) {
        engine::Log::Error("Error downloading image: " + op->Error());
        co_return;
    }
    const web::Image& image = op->Texture();
    // The byte cap does not bound the decoded picture, as a small compressed file can unpack to
    // very long sides. A picture of 2048 by 2048 passes; 2049 on either side is refused.
    if (image.IsEmpty() || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        engine::Log::Error("Error downloading image: the picture is empty or larger than " +
                           std::to_string(kMaxImageSide) + " pixels a side");
        co_return;
    }
    auto texture = std::make_shared<ui::Texture>();
    texture->width = image.width;
    texture->height = image.height;
    texture->rgba = image.rgba;
    if (onComplete) onComplete(std::move(texture));
}

// Platforms other than Android get the iOS page.
void PushMessageActions::OpenRatingPage(const std::string& url) {
    device::Application::OpenURL(OnAndroid() ? StoreLinks::AndroidAppPage(url) : StoreLinks::IosAppPage(url));
}

// On other platforms nothing happens, yet the field has still ended the search in
// HandleNotificationClick.
void PushMessageActions::OpenRateInApp(const std::string& url) {
    if (OnAndroid()) OpenURL(url);
}

// The pending flag is set before the handler is looked up, so it is set even when there is no
// handler to open the form.
void PushMessageActions::HandlePushtoFeedback(FirebaseManager& facade) {
    facade.SetHasPendingFeedback(true);
    if (PushToFeedbackHandler* handler = PushToFeedbackHandler::Instance())
        handler->OpenFeedbackForm();
    else
        engine::Log::Warning("PushToFeedbackHandler.Instance is null");
}

} // namespace Orvanta
