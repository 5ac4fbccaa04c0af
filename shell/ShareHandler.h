#pragma once
#include "platform/engine/Script.h"

#include <string>
#include <string_view>

namespace Orvanta {

// A share button's handler: the system share sheet with an invitation to the game and its share page.
class ShareHandler final : public engine::Script {
public:
    static constexpr std::string_view kSubject = "Dunesprint";
    // The invitation around the player's epithet.
    static std::string ShareText();

    void Share();
};

} // namespace Orvanta
