#pragma once
#include "platform/engine/Ref.h"
#include "platform/net/NetworkScript.h"
#include "platform/voice/VoiceClient.h"

#include <memory>
#include <string>

namespace Orvanta {

// Holds the voice client for the whole run and makes it follow the game client: joining a game room
// joins its voice room, leaving it or losing the connection leaves the voice room (and so stops the
// microphone). The newest instance takes over Instance; it is never cleared.
class MyVoiceManager final : public net::NetworkScript {
public:
    static inline engine::Ref<MyVoiceManager> Instance;

    // The voice client this object carries (set by the scene, before it starts).
    void SetVoiceClient(std::shared_ptr<voice::VoiceClient> client) { _voiceClient = std::move(client); }
    voice::VoiceClient* voiceClient() const { return _voiceClient.get(); }

    // Disconnects the voice client only when it is connected to the service outside any voice room.
    void DisconnectVoice();
    void Mute() {}

    // The gameplay manager's voice disconnect and the options' voice volume reach the instance.
    static void InstallSeams();

    // Headless the microphone is a WAV file when one is set (checked at start-up), else a tone.
    static inline std::string microphoneFile;
    static constexpr float kToneHz = 440.0f;
    static constexpr float kToneAmplitude = 0.25f;
    // A holder on its own persistent object with a voice client on the room service's connection; none
    // when the game plays without the service (the offline client).
    static void AddForRoomService();

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnRoomJoined() override;
    void OnRoomLeft() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    // The voice client goes first: it rides the game client's connection, which goes after the quit.
    void OnApplicationQuit() override;

private:
    std::shared_ptr<voice::VoiceClient> _voiceClient;
};

} // namespace Orvanta
