#pragma once
#include "platform/json/Fields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Orvanta {

// A problem or suggestion report as the feedback service takes it, members in the order it is written.
struct FeedbackReport {
    struct Storage {
        std::string freeDiskSpace;   // "N GB"
        std::string totalDiskSpace;
        std::string usedDiskSpace;
    };
    struct Info {
        std::string countryCode;
        std::string user_id;
        Storage storage;
    };

    std::string PN_Token;
    std::string app_name;
    std::string app_version;
    std::string country;
    std::string device_type;
    Info info;
    std::string message;
    std::string os_version;
    std::string user_id;
    std::string user_ip;
    std::string type;  // "problem" or "suggestion"

    // A report of this device: the stored push token, the application, the region ("Unknown" for a
    // culture without one), the device (a digest of its identifier, which is the sign-in credential), the
    // memory figures and the local IPv4 address ("Unknown" when the interfaces cannot be listed), with
    // `message` trimmed of white space at both ends.
    static FeedbackReport ForThisDevice(std::string_view type, std::string_view message, std::int64_t totalMemory,
                                        std::int64_t usedMemory);
    // The text without white space (Unicode's) at either end.
    static std::string Trim(std::string_view text);
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::FeedbackReport::Storage> {
    using S = Orvanta::FeedbackReport::Storage;
    static constexpr auto value = json::fields(json::field("freeDiskSpace", &S::freeDiskSpace),
                                               json::field("totalDiskSpace", &S::totalDiskSpace),
                                               json::field("usedDiskSpace", &S::usedDiskSpace));
};

template <>
struct json::Fields<Orvanta::FeedbackReport::Info> {
    using I = Orvanta::FeedbackReport::Info;
    static constexpr auto value = json::fields(json::field("countryCode", &I::countryCode),
                                               json::field("user_id", &I::user_id),
                                               json::field("storage", &I::storage));
};

template <>
struct json::Fields<Orvanta::FeedbackReport> {
    using R = Orvanta::FeedbackReport;
    static constexpr auto value = json::fields(
        json::field("PN_Token", &R::PN_Token), json::field("app_name", &R::app_name),
        json::field("app_version", &R::app_version), json::field("country", &R::country),
        json::field("device_type", &R::device_type), json::field("info", &R::info),
        json::field("message", &R::message), json::field("os_version", &R::os_version),
        json::field("user_id", &R::user_id), json::field("user_ip", &R::user_ip), json::field("type", &R::type));
};
