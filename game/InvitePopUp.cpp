/*
 * Builds a hidden invite pop-up and, beside it on the same canvas, the handler that receives
 * pointers to the pop-up, its name text and both buttons, plus a lobby to act through.
 */
#include "game/InvitePopUp.h"

#include "game/UiBuild.h"
#include "online/ClientInviteLobby.h"
#include "online/DeepLinkHandler.h"
#include "online/MyVoiceManager.h"

#include <memory>
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

void AddInvitePopUp(engine::GameObject& canvas) {
    engine::GameObject& popUp = UiBuild::Node("InvitePopUp", canvas, false);
    UiBuild::Label("Title", popUp, "دعوة للعب");
    ui::Text& name = UiBuild::Label("PlayerName", popUp, "");
    ui::Button& accept = UiBuild::Button("Accept", popUp, "قبول");
    ui::Button& decline = UiBuild::Button("Decline", popUp, "رفض");
    // The handler gets its own node because the pop-up starts inactive and would take a handler
    // placed on it down too.
    auto& handler = UiBuild::Node("DeepLinkHandler", canvas).AddComponent<Orvanta::DeepLinkHandler>();
    handler._inviteNotification = &popUp;
    handler._playerNameText = &name;
    handler._acceptInviteButton = &accept;
    handler._declineInviteButton = &decline;
    handler.SetLobby(std::make_shared<Orvanta::ClientInviteLobby>());
    Orvanta::MyVoiceManager::AddForRoomService();
}

} // namespace game
