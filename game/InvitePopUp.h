#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The invite pop-up on the overlay canvas (kept across scene loads) and the deep-link handler that shows
// it: "InvitePopUp" with the inviter's name "PlayerName" and the buttons "Accept" and "Decline"; and the
// voice client the invited room's voice comes through.
void AddInvitePopUp(engine::GameObject& canvas);

} // namespace game
