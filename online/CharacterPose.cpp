/*
 * Carries a character's pose through a network stream and refuses values that cannot be a pose.
 * Write and Read must keep the same order, position then rotation. After an empty Read the caller
 * passes the same stream to Refuse, which tells an unreadable stream from a bad pose by the
 * stream's error.
 */
#include "online/CharacterPose.h"

#include "platform/engine/Transform.h"

#include <fmt/format.h>

#include <cmath>

namespace Orvanta {

void CharacterPose::Write(net::StateStream& stream, const engine::Transform& transform) {
    stream.SendNext(transform.position());
    stream.SendNext(transform.rotation());
}

std::optional<CharacterPose> CharacterPose::Read(net::StateStream& stream) {
    auto position = stream.ReceiveNext<engine::Vector3>();
    auto rotation = stream.ReceiveNext<engine::Quaternion>();
    // The range test sees the rotation as received; a zero quaternion is refused here and never
    // reaches the normalising below.
    if (!position || !rotation || !InRange(*position, *rotation)) return std::nullopt;
    return CharacterPose{*position, rotation->normalized()};
}

void CharacterPose::Refuse(net::RejectLog& rejects, const net::StateStream& stream, const std::string& objectName,
                           int senderActor) {
    if (stream.HasError())
        rejects.Warn(senderActor, "stream",
                     fmt::format("Character state of {} from player {} not read: {}", objectName, senderActor,
                                 stream.Error()));
    else
        rejects.Warn(senderActor, "pose",
                     fmt::format("Character state of {} from player {} refused: its pose is out of range", objectName,
                                 senderActor));
}

bool CharacterPose::InRange(engine::Vector3 p, engine::Quaternion q) {
    const auto coordinate = [](float v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinateMetres; };
    // A NaN or overflowing component makes this length non-finite, so one test covers all four. A
    // length of 0.9 passes and is normalised by Read; 2 is refused.
    const float norm = std::sqrt(engine::Quaternion::Dot(q, q));
    return coordinate(p.x) && coordinate(p.y) && coordinate(p.z) && std::isfinite(norm) && norm > 0.5f && norm < 1.5f;
}

} // namespace Orvanta
