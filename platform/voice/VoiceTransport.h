#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace voice {

// What the voice transport reports back, on the main thread.
class VoiceTransportListener {
public:
    virtual ~VoiceTransportListener() = default;
    virtual void OnVoiceConnected() = 0;
    virtual void OnVoiceDisconnected(const std::string& reason) = 0;
    virtual void OnVoiceRoomJoined(const std::string& gameRoomName) = 0;
    // The service admits only members of the game room.
    virtual void OnVoiceRoomRefused(const std::string& reason) = 0;
    virtual void OnVoiceRoomLeft() = 0;
    // One 20 ms packet from another member; the sender is the one the service saw send it.
    virtual void OnVoiceFrame(const std::string& senderUserId, std::uint32_t sequence, std::span<const std::uint8_t> packet) = 0;
    virtual void OnVoiceMemberLeft(const std::string& userId) = 0;
};

// How voice reaches the room service: the voice room of a game room, joined under the player's user id.
class VoiceTransport {
public:
    virtual ~VoiceTransport() = default;
    virtual void SetListener(VoiceTransportListener* listener) = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void JoinRoom(const std::string& gameRoomName, const std::string& userId) = 0;
    virtual void LeaveRoom() = 0;
    virtual void SendFrame(std::uint32_t sequence, std::span<const std::uint8_t> packet) = 0;
};

} // namespace voice
