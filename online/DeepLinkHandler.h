#pragma once
#include "online/InviteLobby.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/Tween.h"
#include "shell/Singleton.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Button;
class Text;
} // namespace ui

namespace Orvanta {

// Reads invite links, from the launch or handed to the running game, shows the invite pop-up with the
// inviter's name, and joins the invite's room through the lobby once the player accepts, connecting first
// when needed. Nothing is joined without the player's accept; the password never reaches the log.
class DeepLinkHandler final : public Singleton<DeepLinkHandler> {
public:
    static constexpr std::string_view kClassName = "DeepLinkHandler";
    static constexpr float kLaunchLinkDelaySeconds = 5.0f;
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kHideSeconds = 0.4f;

    // ---- scene data
    engine::Ref<engine::GameObject> _inviteNotification;
    engine::Ref<ui::Text> _playerNameText;
    engine::Ref<ui::Button> _acceptInviteButton;
    engine::Ref<ui::Button> _declineInviteButton;
    engine::Vector3 shownPosition{-390.5f, -326.0f, 0.0f};
    engine::Vector3 offscreenRight{1500.0f, -326.0f, 0.0f};

    // ---- run-time state
    std::string roomName, roomPassword, playerName;
    bool inviteReceived = false;  // an invite waits for its join
    bool inviteAccepted = false;  // and the player said yes to it

    // The join path; set by the scene that has the lobby (none: an accept keeps the invite waiting).
    void SetLobby(std::shared_ptr<InviteLobby> lobby) { _lobby = std::move(lobby); }

    void OnDeepLinkActivated(const std::string& url);
    void ShowInviteAnimated();
    void HideInviteAnimated();
    void AcceptInvite();
    void DeclineInvite();
    void JoinRoom();
    void ConnectAndJoinRoom();

    // Multiplayer callbacks, called by the lobby's side.
    void OnConnectedToMaster();
    void OnJoinedLobby();
    void OnJoinRoomFailed(const std::string& message);

protected:
    void OnStarted() override;
    void OnFrame() override;
    void HandleDestroyed() override;

private:
    engine::Routine DelayedDeepLinkCheck();
    void LogInviteEvent(std::string_view action);

    std::shared_ptr<InviteLobby> _lobby;
    std::optional<int> _linkSubscription;
    tween::Tween _move;
};

} // namespace Orvanta
