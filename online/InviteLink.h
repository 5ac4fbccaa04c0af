#pragma once
#include "platform/engine/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Orvanta {

// An invite to a room: the link in the game's own scheme that names the room, its password and the
// inviter, "dunesprintorvan://join?room=...&pass=...&player=...". Values are escaped as URL form data
// when the link is built, and checked when it is read: a link that is not such an invite is refused
// with the reason.
struct InviteLink {
    static constexpr std::string_view kScheme = "dunesprintorvan";
    static constexpr std::string_view kHost = "join";
    static constexpr std::size_t kMaxLinkBytes = 2048;
    static constexpr std::size_t kMaxRoomBytes = 64;
    static constexpr std::size_t kMaxPasswordBytes = 64;
    static constexpr std::size_t kMaxPlayerBytes = 32;  // the name shown in the pop-up comes from anyone

    std::string room;
    std::string password;  // empty for a room without one
    std::string player;

    // The template with its three placeholders replaced, in order, by the escaped values.
    static std::string Build(std::string_view room, std::string_view password, std::string_view player);
    [[nodiscard]] static engine::Result<InviteLink> Parse(std::string_view url);
    // The link as a log line may show it: the value of every "pass" key removed, control characters
    // escaped. A text that does not read as a link shows without its query.
    static std::string ForLog(std::string_view url);
    // The web service's share page carrying the link: base + "/share?link=" + the link escaped once more.
    static std::string SharePageUrl(std::string_view webServiceShareUrl, std::string_view link);

    // URL form-data escaping of the value's UTF-8 bytes: letters, digits and "-._~" stay, a space
    // becomes "+", every other byte "%XX".
    static std::string FormEscape(std::string_view value);
    // The reverse; refused for a "%" not followed by two hex digits.
    [[nodiscard]] static engine::Result<std::string> FormUnescape(std::string_view escaped);
};

} // namespace Orvanta
