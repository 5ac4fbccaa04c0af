#include "online/CharacterNetworked.h"

#include "online/CharacterPose.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <optional>

namespace Orvanta {

void CharacterNetworked::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    if (stream.IsWriting()) {
        CharacterPose::Write(stream, transform());
        return;
    }
    const std::optional<CharacterPose> pose = CharacterPose::Read(stream);
    if (!pose) {
        CharacterPose::Refuse(_rejects, stream, gameObject().name(), info.senderActor);
        return;
    }
    // Seated in a car, the character rides with it; the stream moves only a free character.
    if (transform().parent() != nullptr) return;
    transform().SetPositionAndRotation(pose->position, pose->rotation);
}

} // namespace Orvanta
