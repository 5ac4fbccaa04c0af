/*
 * Takes an invite from link to room in steps that may be far apart in time. OnDeepLinkActivated
 * stores the parsed invite and shows the pop-up, and AcceptInvite marks it accepted. With a
 * connection JoinRoom follows at once; otherwise the way leads through ConnectAndJoinRoom,
 * OnConnectedToMaster and OnJoinedLobby to the same JoinRoom. The two invite flags carry the state
 * across these callbacks, which act only while both are set.
 */
#include "online/DeepLinkHandler.h"

#include "core/SK_API.h"
#include "online/InviteLink.h"
#include "platform/app/Application.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/FirebaseManager.h"
#include "shell/SafeLinks.h"

namespace Orvanta {
namespace {

engine::Vector2 Flat(engine::Vector3 v) { return {v.x, v.y}; }

} // namespace

void DeepLinkHandler::OnStarted() {
    // A copy that removed itself has no start-up of its own.
    if (&Instance() != this) return;
    // The callback holds `this`, so HandleDestroyed has to unsubscribe it before the object goes.
    _linkSubscription = device::Application::deepLinkActivated().Subscribe([this](const std::string& url) { OnDeepLinkActivated(url); });
    if (auto* accept = _acceptInviteButton.Get()) accept->onClick.AddListener([this] { AcceptInvite(); });
    if (auto* decline = _declineInviteButton.Get()) decline->onClick.AddListener([this] { DeclineInvite(); });
    if (auto* popUp = _inviteNotification.Get()) popUp->SetActive(false);
    StartRoutine(DelayedDeepLinkCheck());
}

void DeepLinkHandler::HandleDestroyed() {
    // The subscription is empty in a copy that left OnStarted early, so there is nothing to take
    // back.
    if (_linkSubscription) device::Application::deepLinkActivated().Unsubscribe(*_linkSubscription);
    _linkSubscription.reset();
    Singleton::HandleDestroyed();
}

void DeepLinkHandler::OnFrame() {
    if (input::Input::GetKeyDown(input::KeyCode::I)) ShowInviteAnimated();
}

engine::Routine DeepLinkHandler::DelayedDeepLinkCheck() {
    // OnStarted has subscribed before this wait, so a link handed over meanwhile arrives through
    // the event; only the launch link is fetched here.
    co_await engine::WaitForSeconds(kLaunchLinkDelaySeconds);
    const std::string& launchLink = device::Application::absoluteURL();
    engine::Log::Info("[DeepLink] Absolute URL on Start: " + InviteLink::ForLog(launchLink));
    if (!launchLink.empty()) OnDeepLinkActivated(std::string(launchLink));
}

void DeepLinkHandler::OnDeepLinkActivated(const std::string& url) {
    engine::Log::Info("[DeepLink] Activated: " + InviteLink::ForLog(url));
    auto invite = InviteLink::Parse(url);
    // A link that does not parse leaves an invite already waiting, and its flags, untouched.
    if (!invite) {
        engine::Log::Warning("[DeepLink] Not an invite (" + invite.error() + "); nothing shown.");
        return;
    }
    engine::Log::Info("[DeepLink] Parsed -> Room: " + SafeLinks::ForLog(invite->room) + ", Player: " + SafeLinks::ForLog(invite->player));
    // A newer invite replaces the waiting one as a whole; only one is held at a time.
    roomName = invite->room;
    roomPassword = invite->password;
    playerName = invite->player;
    if (auto* text = _playerNameText.Get()) text->SetText(playerName);
    inviteReceived = true;
    inviteAccepted = false;  // a new invite asks again
    ShowInviteAnimated();
}

void DeepLinkHandler::ShowInviteAnimated() {
    engine::GameObject* popUp = _inviteNotification.Get();
    // A pop-up that is already active gets no second slide and no second "Shown" event; its name
    // text was updated by the caller.
    if (!popUp || popUp->activeSelf()) return;
    popUp->SetActive(true);
    // The earlier move is stopped first, or two tweens would drive the same position.
    _move.Kill();
    if (auto* rect = popUp->GetComponent<ui::RectTransform>()) {
        rect->SetAnchoredPosition(Flat(offscreenRight));
        _move = tween::UiTweens::AnchorPos(*rect, Flat(shownPosition), kShowSeconds).SetEase(tween::Ease::OutExpo);
    }
    LogInviteEvent("Shown");
}

void DeepLinkHandler::HideInviteAnimated() {
    engine::GameObject* popUp = _inviteNotification.Get();
    if (!popUp) return;
    _move.Kill();
    auto* rect = popUp->GetComponent<ui::RectTransform>();
    if (!rect) {
        popUp->SetActive(false);
        return;
    }
    // The callback runs when the slide ends and holds a reference it can test, since the pop-up
    // may be destroyed by then. Until that moment the object stays active, so the slide is
    // visible.
    engine::Ref<engine::GameObject> target = popUp;
    _move = tween::UiTweens::AnchorPos(*rect, Flat(offscreenRight), kHideSeconds)
                .SetEase(tween::Ease::InExpo)
                .OnComplete([target] {
                    if (auto* o = target.Get()) o->SetActive(false);
                });
}

void DeepLinkHandler::AcceptInvite() {
    // A second press while the connection is still being made does nothing.
    if (!inviteReceived || inviteAccepted) return;
    if (!_lobby || !_lobby->CanJoinRoom()) {
        // Joining needs the main menu and a client outside any room; the invite waits for then.
        engine::Log::Warning("[DeepLink] The invite can be joined from the main menu, outside a room; it stays open.");
        return;
    }
    // Set before connecting, because OnConnectedToMaster and OnJoinedLobby ignore an invite that
    // is not accepted.
    inviteAccepted = true;
    HideInviteAnimated();
    if (_lobby->IsConnected()) {
        JoinRoom();
    } else {
        ConnectAndJoinRoom();
    }
    LogInviteEvent("Accept");
}

void DeepLinkHandler::DeclineInvite() {
    // Clearing the flags also stops an accepted invite whose connection is still under way: the
    // later callbacks no longer join.
    inviteReceived = false;
    inviteAccepted = false;
    roomPassword.clear();
    HideInviteAnimated();
    LogInviteEvent("Decline");
}

void DeepLinkHandler::ConnectAndJoinRoom() {
    if (!_lobby) return;
    _lobby->SetNickName(SK_API::GetPlayerName());
    // The join is not made here; it continues when the lobby's side calls OnConnectedToMaster.
    if (!_lobby->IsConnected()) _lobby->ConnectUsingSettings();
}

void DeepLinkHandler::OnConnectedToMaster() {
    // The client also reports connections that no invite asked for; the flags keep those from
    // being led into a join.
    if (inviteReceived && inviteAccepted && _lobby) _lobby->JoinLobby();
}

void DeepLinkHandler::OnJoinedLobby() {
    if (inviteReceived && inviteAccepted) JoinRoom();
}

void DeepLinkHandler::JoinRoom() {
    if (!_lobby) return;
    _lobby->SelectMode(true);
    _lobby->OpenMPMenu();
    // This has to follow OpenMPMenu: in ClientInviteLobby the password goes into a field of the
    // lobby manager, which that call brings up, and without the manager it would be dropped.
    _lobby->SetJoinPassword(roomPassword);
    // The invite is used up before the join starts, so a later OnJoinedLobby cannot join a second
    // time. The room name is kept for the call below.
    inviteReceived = false;
    inviteAccepted = false;
    roomPassword.clear();
    _lobby->JoinToRoom(roomName);
    LogInviteEvent("JoinGameByInvite");
}

void DeepLinkHandler::OnJoinRoomFailed(const std::string& message) {
    // JoinRoom has already cleared the flags, so a failure is not retried; a new link starts over.
    engine::Log::Error("Failed to join room: " + SafeLinks::ForLog(message));
}

void DeepLinkHandler::LogInviteEvent(std::string_view action) {
    if (FirebaseManager::Instance) FirebaseManager::Instance->LogEvent("InvitePopUp", "Action", action);
}

} // namespace Orvanta
