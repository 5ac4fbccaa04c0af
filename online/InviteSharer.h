#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// Sends an invite to the player's room through the share sheet: an Arabic message from the player with
// the web service's share page carrying the invite link. The password stays out of the log and journal.
class InviteSharer {
public:
    InviteSharer() = delete;

    static constexpr std::string_view kSubject = "Dunesprint";

    // What a caller passes for a room without a name and a player without one.
    static constexpr std::string_view kNoRoomName = "N/A";
    static constexpr std::string_view kNoNickname = "Player";

    // The message around the share page address.
    static std::string ShareText(std::string_view nickname, std::string_view shareUrl);
    // Returns the invite link it shared.
    static std::string Share(std::string_view roomName, std::string_view password, std::string_view nickname);
};

} // namespace Orvanta
