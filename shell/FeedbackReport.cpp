#include "shell/FeedbackReport.h"

#include "platform/app/Application.h"
#include "platform/app/Locale.h"
#include "platform/app/SystemInfo.h"
#include "platform/text/Sha256.h"
#include "platform/text/Utf.h"
#include "shell/NetworkAddress.h"
#include "shell/UserPrefsManager.h"

namespace Orvanta {
namespace {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string Gb(std::int64_t figure) { return std::to_string(figure) + " GB"; }

// The device identifier signs the player in, so reports carry a digest of it: the same for every
// report of a device, with no way back to the identifier.
std::string DeviceKey(const std::optional<std::string>& identifier) {
    if (!identifier || identifier->empty()) return "Unknown";
    return text::Sha256Hex("Dunesprint feedback device\n" + *identifier);
}

} // namespace

std::string FeedbackReport::Trim(std::string_view text) {
    std::u32string points = text::ToUtf32(text);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && IsWhiteSpace(points[begin])) ++begin;
    while (end > begin && IsWhiteSpace(points[end - 1])) --end;
    return text::FromUtf32(std::u32string_view(points).substr(begin, end - begin));
}

FeedbackReport FeedbackReport::ForThisDevice(std::string_view type, std::string_view message, std::int64_t totalMemory,
                                             std::int64_t usedMemory) {
    FeedbackReport r;
    r.PN_Token = UserPrefsManager::GetString(UserPrefsManager::FCM_TOKEN);
    r.app_name = device::Application::identifier();
    if (device::Application::platform() == device::RuntimePlatform::Android) r.app_name += ".Android";
    r.app_version = device::Application::version();
    // A culture without a region (the "C" locale of most containers) must not stop every report.
    r.country = device::Locale::Region().value_or("Unknown");
    r.device_type = device::SystemInfo::deviceModel().value_or("Unknown");
    const std::string deviceId = DeviceKey(device::SystemInfo::deviceUniqueIdentifier());
    r.info.countryCode = r.country;
    r.info.user_id = deviceId;
    r.info.storage = {Gb(totalMemory - usedMemory), Gb(totalMemory), Gb(usedMemory)};
    r.message = Trim(message);
    r.os_version = device::SystemInfo::operatingSystem().value_or("Unknown");
    r.user_id = deviceId;
    auto ip = NetworkAddress::LocalIPv4();
    r.user_ip = ip ? *ip : std::string("Unknown");
    r.type = std::string(type);
    return r;
}

} // namespace Orvanta
