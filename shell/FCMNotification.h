#pragma once
#include "platform/json/Fields.h"

#include <optional>
#include <string>

namespace Orvanta {

// What one push message carried. A field the message did not fill stays absent (saved as null), which is
// not the same as the empty text: the title and body are "" when the notification part lacks them, and
// an image message with an empty "appID" still leads somewhere while one without it does not.
struct FCMNotification {
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> link;
    std::optional<std::string> linkInApp;
    std::optional<std::string> pushToApp;
    std::optional<std::string> pushToImage;
    std::optional<std::string> pushToVideo;
    std::optional<std::string> appID;
    std::optional<std::string> pushToRate;
    std::optional<std::string> RateInApp;
    std::optional<std::string> roomId;
    std::optional<std::string> friendInvite;
    std::optional<std::string> pushToFeedback;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::FCMNotification> {
    using N = Orvanta::FCMNotification;
    static constexpr auto value = json::fields(
        json::field("title", &N::title), json::field("body", &N::body), json::field("link", &N::link),
        json::field("linkInApp", &N::linkInApp), json::field("pushToApp", &N::pushToApp),
        json::field("pushToImage", &N::pushToImage), json::field("pushToVideo", &N::pushToVideo),
        json::field("appID", &N::appID), json::field("pushToRate", &N::pushToRate),
        json::field("RateInApp", &N::RateInApp), json::field("roomId", &N::roomId),
        json::field("friendInvite", &N::friendInvite), json::field("pushToFeedback", &N::pushToFeedback));
};
