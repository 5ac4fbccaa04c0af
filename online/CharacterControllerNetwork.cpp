#include "online/CharacterControllerNetwork.h"

#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Orvanta {

bool CharacterControllerNetwork::IsCopy() const {
    const auto* view = GetComponent<net::NetworkView>();
    return view && !view->IsMine();
}

void CharacterControllerNetwork::OnStarted() {
    networkPosition = transform().position();
    networkRotation = transform().rotation();
    if (IsCopy())
        if (auto* walker = GetComponent<character::ThirdPersonController>()) walker->SetEnabled(false);
}

void CharacterControllerNetwork::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    auto* animator = GetComponent<anim::Animator>();
    static constexpr const char* kFlags[] = {"isWalking", "isRunning", "isJumping"};
    if (stream.IsWriting()) {
        stream.SendNext(transform().position());
        stream.SendNext(transform().rotation());
        for (const char* flag : kFlags) stream.SendNext(animator ? animator->GetBool(flag) : false);
        return;
    }
    auto position = stream.ReceiveNext<engine::Vector3>();
    auto rotation = stream.ReceiveNext<engine::Quaternion>();
    bool flags[3] = {};
    bool ok = position && rotation;
    for (int i = 0; i < 3 && ok; ++i) {
        auto flag = stream.ReceiveNext<bool>();
        ok = static_cast<bool>(flag);
        if (ok) flags[i] = *flag;
    }
    if (!ok) {
        _rejects.Warn(info.senderActor, "stream",
                      fmt::format("Character state of {} from player {} not read: {}", gameObject().name(),
                                  info.senderActor, stream.Error()));
        return;
    }
    const engine::Vector3 p = *position;
    const engine::Quaternion q = *rotation;
    const float norm = std::sqrt(engine::Quaternion::Dot(q, q));
    const bool inRange = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                         std::abs(p.x) <= kMaxCoordinateMetres && std::abs(p.y) <= kMaxCoordinateMetres &&
                         std::abs(p.z) <= kMaxCoordinateMetres && std::isfinite(norm) && norm > 0.5f && norm < 1.5f;
    if (!inRange) {
        _rejects.Warn(info.senderActor, "pose",
                      fmt::format("Character state of {} from player {} refused: its pose is out of range",
                                  gameObject().name(), info.senderActor));
        return;
    }
    networkPosition = p;
    networkRotation = q.normalized();
    stateReceived = true;
    if (animator)
        for (int i = 0; i < 3; ++i) animator->SetBool(kFlags[i], flags[i]);
}

void CharacterControllerNetwork::OnFrame() {
    if (!IsCopy() || !stateReceived) return;
    // Seated in a car, the character rides with it; the stream moves only a free character.
    if (transform().parent() != nullptr) return;
    const float factor = std::clamp(engine::Time::deltaTime() * kFollowPerSecond, 0.0f, 1.0f);
    transform().SetPositionAndRotation(engine::Vector3::Lerp(transform().position(), networkPosition, factor),
                                       engine::Quaternion::Lerp(transform().rotation(), networkRotation, factor));
}

} // namespace Orvanta
