#pragma once
#include "platform/engine/Script.h"

namespace voice {
class VoiceClient;
}

namespace Orvanta {

// The microphone and speaker mute controls (bound to scene toggles), acting on the voice client that
// MyVoiceManager holds.
class VoiceChatManager final : public engine::Script {
public:
    void MuteMic(bool muted);
    // Every speaker now and every one that comes later (a voice joining after the mute stays muted).
    void MuteSpeaker(bool muted);

protected:
    void OnStarted() override;

private:
    static voice::VoiceClient* Client();
    bool _recorderFound = false;
};

} // namespace Orvanta
