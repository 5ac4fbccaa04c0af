#pragma once
#include "platform/engine/Routine.h"
#include "platform/ui/Texture.h"
#include "shell/FCMNotification.h"
#include "shell/PushMessageHandler.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Orvanta {

// What the facade does with a push message on the main thread: the message becomes an FCMNotification,
// which is saved under "LAST_NOTIFICATION" and acted on at once by the first filled field of link,
// linkInApp, pushToApp, pushToImage, pushToVideo (nothing), pushToRate, RateInApp, pushToFeedback.
// The message is outside input: only https links are opened, package names must be [A-Za-z0-9._]+,
// identifiers put into store links are escaped, and an image is fetched with caps on bytes, pixels and
// time. No action is taken in the gameplay scene or while a race is running. Also the facade's test key P (not while the player
// types in a text field), which shows a fixed push image.
class PushMessageActions final : public PushMessageHandler {
public:
    // A push image larger than this (bytes of the download, pixels a side) is refused.
    static constexpr std::size_t kMaxImageBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxImageSide = 2048;
    static constexpr double kImageTimeoutSeconds = 20.0;

    // The test key's image and the app it leads to (settings of the build).
    static inline std::string testImageUrl = "https://cdn.dunesprint.example/push/test-image.png";
    static inline std::string testAppId = "com.orvanta.dunesprint";

    // OnMessageReceived: log, fill, save, act.
    void HandleMessage(FirebaseManager& facade, const services::PushMessage& message) override;
    // The test key.
    void OnFrame(FirebaseManager& facade) override;

    static void SaveNotification(const FCMNotification& notification);
    // None when nothing is saved or the saved text cannot be read (logged as an error).
    static std::optional<FCMNotification> LoadNotification();
    void HandleNotificationClick(FirebaseManager& facade, std::optional<FCMNotification> notification);

    // ---- the actions
    static void OpenURL(const std::string& url);
    static void OpenApp(const std::string& appID);
    // `appID` absent: no dialog (and nothing is fetched); empty: the dialog leads to "market://details?id=".
    static void ShowImage(FirebaseManager& facade, const std::string& url, std::optional<std::string> appID);
    static engine::Routine DownloadPushImage(std::string url,
                                             std::function<void(std::shared_ptr<const ui::Texture>)> onComplete);
    static void OpenRatingPage(const std::string& url);
    static void OpenRateInApp(const std::string& url);
    static void HandlePushtoFeedback(FirebaseManager& facade);

private:
    static bool ActionsHeld();
};

} // namespace Orvanta
