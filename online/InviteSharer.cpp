/*
 * Builds the invite link from the room, password and nickname, wraps it in the web service's share
 * page and hands the share sheet two versions of one message. The first carries the real link; the
 * second carries the link after InviteLink::ForLog has removed the password.
 */
#include "online/InviteSharer.h"

#include "online/InviteLink.h"
#include "platform/engine/Log.h"
#include "platform/services/ShareSheet.h"
#include "shell/SafeLinks.h"
#include "shell/WebServiceClient.h"

namespace Orvanta {

std::string InviteSharer::ShareText(std::string_view nickname, std::string_view shareUrl) {
    return "رسالة من " + std::string(nickname) + "\r\nجهّز موترك وتعال! :racing_car: الروم شغّال نبي نولعها!\n\n" + std::string(shareUrl);
}

std::string InviteSharer::Share(std::string_view roomName, std::string_view password, std::string_view nickname) {
    std::string room(roomName.empty() ? kNoRoomName : roomName);
    std::string name(nickname.empty() ? kNoNickname : nickname);
    engine::Log::Info("[DeepLink Generation] Room: " + SafeLinks::ForLog(room) + ", Player: " + SafeLinks::ForLog(name));
    std::string link = InviteLink::Build(room, password, name);
    const std::string base = WebServiceClient::SharePageUrl();
    std::string shareUrl = InviteLink::SharePageUrl(base, link);
    std::string journalUrl = InviteLink::SharePageUrl(base, InviteLink::ForLog(link));
    services::ShareSheet::Default().Share(
        std::string(kSubject), ShareText(name, shareUrl), shareUrl,
        [](const std::string& result, const std::string& target) {
            engine::Log::Info("Share result: " + SafeLinks::ForLog(result) + ", selected app: " + SafeLinks::ForLog(target));
        },
        ShareText(name, journalUrl), journalUrl);
    return link;
}

} // namespace Orvanta
