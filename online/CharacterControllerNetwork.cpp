/*
 * Sends a character's pose and animation flags from its owner and replays them on the copies.
 * OnSerializeView writes on the owner's side and elsewhere stores the received pose as a target,
 * towards which OnFrame moves the copy a little each frame. OnStarted switches off a copy's own
 * walkers, which would otherwise compete with the stream for its position.
 */
#include "online/CharacterControllerNetwork.h"

#include "online/CharacterControllerMultiplayer.h"
#include "online/CharacterPose.h"
#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkView.h"

#include <algorithm>
#include <optional>

namespace Orvanta {

bool CharacterControllerNetwork::IsCopy() const {
    const auto* view = GetComponent<net::NetworkView>();
    return view && !view->IsMine();
}

void CharacterControllerNetwork::OnStarted() {
    networkPosition = transform().position();
    networkRotation = transform().rotation();
    if (IsCopy()) {
        if (auto* walker = GetComponent<character::ThirdPersonController>()) walker->SetEnabled(false);
        if (auto* walker = GetComponent<CharacterControllerMultiplayer>()) walker->SetEnabled(false);
    }
}

void CharacterControllerNetwork::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    auto* animator = GetComponent<anim::Animator>();
    // Both sides go through this list in order, so changing it changes the message format.
    static constexpr const char* kFlags[] = {"isWalking", "isRunning", "isJumping"};
    if (stream.IsWriting()) {
        CharacterPose::Write(stream, transform());
        // Without an animator three false values are still sent, which keeps the message the same
        // length for the reader.
        for (const char* flag : kFlags) stream.SendNext(animator ? animator->GetBool(flag) : false);
        return;
    }
    const std::optional<CharacterPose> pose = CharacterPose::Read(stream);
    bool flags[3] = {};
    bool ok = pose.has_value();
    // Stops at the first flag that cannot be read. Values are collected first and applied only
    // when all are there, so a broken message leaves pose and animation as they were.
    for (int i = 0; i < 3 && ok; ++i) {
        auto flag = stream.ReceiveNext<bool>();
        ok = static_cast<bool>(flag);
        if (ok) flags[i] = *flag;
    }
    if (!ok) {
        CharacterPose::Refuse(_rejects, stream, gameObject().name(), info.senderActor);
        return;
    }
    networkPosition = pose->position;
    networkRotation = pose->rotation;
    stateReceived = true;
    // Flags apply on arrival, even for a character seated in a car; only the pose waits for
    // OnFrame.
    if (animator)
        for (int i = 0; i < 3; ++i) animator->SetBool(kFlags[i], flags[i]);
}

void CharacterControllerNetwork::OnFrame() {
    // Until the first message arrives the copy stays where it was spawned.
    if (!IsCopy() || !stateReceived) return;
    // Seated in a car, the character rides with it; the stream moves only a free character.
    if (transform().parent() != nullptr) return;
    // The share of the remaining way covered this frame; the limit of 1 keeps a long frame from
    // overshooting the target.
    const float factor = std::clamp(engine::Time::deltaTime() * kFollowPerSecond, 0.0f, 1.0f);
    transform().SetPositionAndRotation(engine::Vector3::Lerp(transform().position(), networkPosition, factor),
                                       engine::Quaternion::Lerp(transform().rotation(), networkRotation, factor));
}

} // namespace Orvanta
