#pragma once
#include "platform/voice/VoiceTransport.h"

#include <cstdint>
#include <span>
#include <string>

namespace net {
class ServiceClient;
}

namespace voice {

// Voice over the room service, on the game client's own connection: the voice room is the one of the
// game room the client is in; the service admits only its members and stamps every frame with its
// sender, whose user id this transport looks up among the room's players.
class ServiceVoiceTransport final : public VoiceTransport {
public:
    // `client` outlives the transport.
    explicit ServiceVoiceTransport(net::ServiceClient& client);
    ~ServiceVoiceTransport() override;

    void SetListener(VoiceTransportListener* listener) override { _listener = listener; }
    void Connect() override;
    void Disconnect() override;
    void JoinRoom(const std::string& gameRoomName, const std::string& userId) override;
    void LeaveRoom() override;
    void SendFrame(std::uint32_t sequence, std::span<const std::uint8_t> packet) override;

    long long malformed() const { return _malformed; }

private:
    std::string UserIdOf(int actor) const;

    net::ServiceClient& _client;
    VoiceTransportListener* _listener = nullptr;
    bool _inRoom = false;
    long long _malformed = 0;
};

} // namespace voice
