#pragma once
#include "platform/voice/LevelMeter.h"
#include "platform/voice/VoiceEncoder.h"
#include "platform/voice/VoiceSource.h"
#include "platform/voice/VoiceSpeaker.h"
#include "platform/voice/VoiceTransport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voice {

enum class VoiceClientState { Disconnected, Connecting, ConnectedToMaster, Joining, Joined, Leaving };
std::string_view ToString(VoiceClientState state);

// The voice client: it follows the game client into the voice room of its game room and out of it,
// sends the recorder's voice in 20 ms frames while in that room and transmitting, and keeps one speaker
// per remote voice. Main thread only.
class VoiceClient final : public VoiceTransportListener {
public:
    explicit VoiceClient(std::unique_ptr<VoiceTransport> transport);
    ~VoiceClient() override;
    VoiceClient(const VoiceClient&) = delete;
    VoiceClient& operator=(const VoiceClient&) = delete;

    VoiceClientState state() const { return _state; }
    bool IsConnected() const { return _state != VoiceClientState::Disconnected && _state != VoiceClientState::Connecting; }
    bool InRoom() const { return _state == VoiceClientState::Joined; }
    bool IsConnectedToMaster() const { return _state == VoiceClientState::ConnectedToMaster; }
    const std::optional<std::string>& room() const { return _room; }  // the game room whose voice room it is in

    void SetUserId(std::string userId) { _userId = std::move(userId); }
    const std::string& userId() const { return _userId; }
    void ConnectUsingSettings();
    // Connects first when needed; joins once connected.
    void ConnectAndJoinRoom(const std::string& gameRoomName);
    void LeaveRoom();
    void Disconnect();

    // The follow rule: the game client joined `gameRoomName`, or left its room (nullopt); leaving also
    // stops any voice from going out at once.
    void FollowGameRoom(const std::optional<std::string>& gameRoomName);

    // The recorder: a source and its transmit switch.
    void SetSource(std::unique_ptr<VoiceSource> source) { _source = std::move(source); }
    bool HasRecorder() const { return _source != nullptr && _encoder != nullptr; }
    bool transmitEnabled() const { return _transmit; }
    void SetTransmitEnabled(bool transmit) { _transmit = transmit; }

    // Sends what the source gave over `deltaSeconds` as whole frames (while in the room and transmitting).
    void Update(double deltaSeconds);

    // Speakers, one per remote voice that has been heard, and the state a new one starts in.
    const std::vector<std::unique_ptr<VoiceSpeaker>>& speakers() const { return _speakers; }
    VoiceSpeaker* FindSpeaker(std::string_view userId) const;
    void SetSpeakersEnabled(bool enabled);
    void SetSpeakersVolume(float volume);
    bool speakersEnabled() const { return _speakersEnabled; }
    float speakersVolume() const { return _speakersVolume; }

    std::uint64_t framesSent() const { return _framesSent; }
    double sentLevelDb() const { return _sent.LevelDb(); }
    double nowSeconds() const { return _now; }

    // VoiceTransportListener
    void OnVoiceConnected() override;
    void OnVoiceDisconnected(const std::string& reason) override;
    void OnVoiceRoomJoined(const std::string& gameRoomName) override;
    void OnVoiceRoomRefused(const std::string& reason) override;
    void OnVoiceRoomLeft() override;
    void OnVoiceFrame(const std::string& senderUserId, std::uint32_t sequence, std::span<const std::uint8_t> packet) override;
    void OnVoiceMemberLeft(const std::string& userId) override;

private:
    void DropSpeakers();

    std::unique_ptr<VoiceTransport> _transport;
    std::unique_ptr<VoiceEncoder> _encoder;
    std::unique_ptr<VoiceSource> _source;
    VoiceClientState _state = VoiceClientState::Disconnected;
    std::string _userId;
    std::optional<std::string> _room;
    std::optional<std::string> _pendingRoom;  // to join once connected
    bool _transmit = true;
    double _owedSeconds = 0.0;  // source time not yet sent
    double _now = 0.0;
    std::uint32_t _sequence = 0;
    std::uint64_t _framesSent = 0;
    LevelMeter _sent;
    std::vector<std::unique_ptr<VoiceSpeaker>> _speakers;
    bool _speakersEnabled = true;
    float _speakersVolume = 1.0f;
};

} // namespace voice
