#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>

namespace Orvanta {

// The room's details while in a room: name ("N/A" without one), player count, password ("-" for a
// public room), and the invite button, which shares an invite to the room through the share sheet.
// Main thread only.
class RoomDetailsDialog final : public engine::Script {
public:
    engine::Ref<ui::Text> _roomNameText, _roomPlayersCountText, _roomPasswordText;
    engine::Ref<ui::Button> _inviteToRoomButton;

    void OnInviteButtonClicked();
    static std::string GetUserName();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    int _clickListener = 0;
};

} // namespace Orvanta
