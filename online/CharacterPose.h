#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/net/RejectLog.h"
#include "platform/net/StateStream.h"

#include <optional>
#include <string>

namespace engine {
class Transform;
}

namespace Orvanta {

// The world pose both character streams start with: a 3-float position and a rotation. A pose from a
// peer is taken only when every value is finite, the position within kMaxCoordinateMetres of the
// origin on each axis and the rotation near unit length.
struct CharacterPose {
    static constexpr float kMaxCoordinateMetres = 100000.0f;

    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::identity();

    static void Write(net::StateStream& stream, const engine::Transform& transform);
    // The next pose of the stream (rotation normalised), or none when a value is missing or of
    // another type (the stream's error says which) or the values are not a pose.
    static std::optional<CharacterPose> Read(net::StateStream& stream);
    static bool InRange(engine::Vector3 position, engine::Quaternion rotation);

    // Logs a refused character state once per sender and cause: "not read" with the stream's error
    // when it has one, else "refused" for a pose out of range.
    static void Refuse(net::RejectLog& rejects, const net::StateStream& stream, const std::string& objectName,
                       int senderActor);
};

} // namespace Orvanta
