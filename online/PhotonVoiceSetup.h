#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// In the gameplay scene, where the game client is already in its room: puts the voice client under the
// game player's user id into the voice room of that room, unless it is there already.
class PhotonVoiceSetup final : public engine::Script {
protected:
    void OnStarted() override;
};

} // namespace Orvanta
