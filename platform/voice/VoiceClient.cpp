/*
 * Runs the voice connection as a state machine: public calls ask the transport for a change, and
 * the listener callbacks confirm it and move the state on. A room asked for too early waits in the
 * pending room until a connection or a finished leave lets it be joined. Update() turns elapsed
 * time into encoded frames while joined, and incoming frames create and feed one speaker per
 * sender. Because a transport may answer inside the call, state is set before the transport is
 * called.
 */
#include "platform/voice/VoiceClient.h"

#include "platform/engine/Log.h"
#include "platform/voice/VoiceFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace voice {
namespace {

constexpr double kFrameSeconds = kFrameMilliseconds / 1000.0;
constexpr double kMaxOwedSeconds = 0.2;   // a long stall sends at most this much at once
constexpr std::size_t kMaxSpeakers = 16;  // a room holds at most 7 players; more senders are refused

} // namespace

std::string_view ToString(VoiceClientState state) {
    switch (state) {
    case VoiceClientState::Disconnected: return "Disconnected";
    case VoiceClientState::Connecting: return "Connecting";
    case VoiceClientState::ConnectedToMaster: return "ConnectedToMaster";
    case VoiceClientState::Joining: return "Joining";
    case VoiceClientState::Joined: return "Joined";
    case VoiceClientState::Leaving: return "Leaving";
    }
    return "Disconnected";
}

VoiceClient::VoiceClient(std::unique_ptr<VoiceTransport> transport) : _transport(std::move(transport)) {
    _transport->SetListener(this);
    auto encoder = VoiceEncoder::Create();
    if (encoder) {
        // Without an encoder HasRecorder() stays false, so nothing is sent, but remote voices can
        // still be heard.
        _encoder = std::move(encoder).value();
    } else {
        engine::Log::Error("Voice: " + encoder.error());
    }
}

// The transport is told first, so that it cannot call back into a client that is being destroyed.
VoiceClient::~VoiceClient() { _transport->SetListener(nullptr); }

void VoiceClient::ConnectUsingSettings() {
    if (_state != VoiceClientState::Disconnected) return;
    _state = VoiceClientState::Connecting;
    _transport->Connect();
}

void VoiceClient::ConnectAndJoinRoom(const std::string& gameRoomName) {
    if (_state == VoiceClientState::Joined || _state == VoiceClientState::Joining) {
        if (_room == gameRoomName) return;
        // Leaving clears the pending room, so the new one is stored only after this.
        LeaveRoom();
    }
    // While connecting or leaving, storing the name is all that happens here; OnVoiceConnected or
    // OnVoiceRoomLeft calls this method again with it.
    _pendingRoom = gameRoomName;
    if (_state == VoiceClientState::Disconnected) {
        ConnectUsingSettings();
    } else if (_state == VoiceClientState::ConnectedToMaster) {
        _state = VoiceClientState::Joining;
        _room = _pendingRoom;
        _pendingRoom.reset();
        // The name is passed from _room because the argument may refer to the pending room, which
        // has just been reset.
        _transport->JoinRoom(*_room, _userId);
    }
}

void VoiceClient::LeaveRoom() {
    // Cleared even when no room is joined, so a join still waiting for the connection is cancelled
    // as well.
    _pendingRoom.reset();
    if (_state != VoiceClientState::Joined && _state != VoiceClientState::Joining) return;
    // From here InRoom() is false, so sending stops before the service confirms the leave.
    _state = VoiceClientState::Leaving;
    _owedSeconds = 0.0;
    DropSpeakers();
    _transport->LeaveRoom();
}

void VoiceClient::Disconnect() {
    _pendingRoom.reset();
    if (_state == VoiceClientState::Disconnected) return;
    _state = VoiceClientState::Disconnected;
    _room.reset();
    _owedSeconds = 0.0;
    DropSpeakers();
    _transport->Disconnect();
}

void VoiceClient::FollowGameRoom(const std::optional<std::string>& gameRoomName) {
    if (gameRoomName) {
        ConnectAndJoinRoom(*gameRoomName);
    } else {
        LeaveRoom();
    }
}

void VoiceClient::Update(double deltaSeconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(deltaSeconds > 0.0)) return;
    _now += deltaSeconds;
    if (!InRoom() || !_transmit || !HasRecorder()) {
        // Time spent muted or outside a room is not owed, so no burst follows when sending
        // resumes.
        _owedSeconds = 0.0;
        return;
    }
    _owedSeconds = std::min(_owedSeconds + deltaSeconds, kMaxOwedSeconds);
    std::array<float, kFrameSamples> frame{};
    // With 20 ms frames, an update of 0.05 s sends two and keeps 0.01 s for the next; the 0.2 s
    // cap allows ten at once. The small tolerance keeps rounding from delaying a frame that is
    // due.
    while (_owedSeconds + 1e-9 >= kFrameSeconds) {
        _owedSeconds -= kFrameSeconds;
        _source->Read(frame);
        auto packet = _encoder->Encode(frame);
        if (!packet) {
            engine::Log::Error("Voice: " + packet.error());
            return;
        }
        _sent.Add(frame);
        // The sequence advances only for frames handed to the transport and runs on across rooms.
        _transport->SendFrame(_sequence++, packet.value());
        ++_framesSent;
    }
}

VoiceSpeaker* VoiceClient::FindSpeaker(std::string_view userId) const {
    for (const auto& s : _speakers)
        if (s->userId() == userId) return s.get();
    return nullptr;
}

void VoiceClient::SetSpeakersEnabled(bool enabled) {
    _speakersEnabled = enabled;
    for (auto& s : _speakers) s->SetEnabled(enabled);
}

void VoiceClient::SetSpeakersVolume(float volume) {
    // A volume of 1.5 becomes 1, and NaN or infinity becomes 0, which is also what later speakers
    // start with.
    _speakersVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    for (auto& s : _speakers) s->SetVolume(_speakersVolume);
}

void VoiceClient::OnVoiceConnected() {
    if (_state != VoiceClientState::Connecting) return;
    _state = VoiceClientState::ConnectedToMaster;
    if (_pendingRoom) ConnectAndJoinRoom(*_pendingRoom);
}

void VoiceClient::OnVoiceDisconnected(const std::string& reason) {
    if (_state == VoiceClientState::Disconnected) return;
    engine::Log::Warning("Voice disconnected: " + reason);
    _state = VoiceClientState::Disconnected;
    _room.reset();
    _pendingRoom.reset();
    DropSpeakers();
}

void VoiceClient::OnVoiceRoomJoined(const std::string& gameRoomName) {
    // An answer for a room no longer wanted is ignored, since _room holds the one last asked for.
    if (_state != VoiceClientState::Joining || _room != gameRoomName) return;
    _state = VoiceClientState::Joined;
    engine::Log::Info("Voice: joined the voice room of " + gameRoomName);
}

void VoiceClient::OnVoiceRoomRefused(const std::string& reason) {
    if (_state != VoiceClientState::Joining) return;
    engine::Log::Warning("Voice room refused: " + reason);
    _state = VoiceClientState::ConnectedToMaster;
    _room.reset();
}

void VoiceClient::OnVoiceRoomLeft() {
    if (_state == VoiceClientState::Disconnected || _state == VoiceClientState::Connecting) return;
    // Reached after our own leave and also when the service takes us out unasked, so the speakers
    // are dropped here too.
    _state = VoiceClientState::ConnectedToMaster;
    _room.reset();
    DropSpeakers();
    if (_pendingRoom) ConnectAndJoinRoom(*_pendingRoom);
}

void VoiceClient::OnVoiceFrame(const std::string& senderUserId, std::uint32_t sequence, std::span<const std::uint8_t> packet) {
    // Frames still arriving after a leave are ignored, or they would bring back speakers just
    // dropped.
    if (!InRoom() || senderUserId == _userId) return;
    VoiceSpeaker* speaker = FindSpeaker(senderUserId);
    if (!speaker) {
        if (_speakers.size() >= kMaxSpeakers) return;
        auto decoder = VoiceDecoder::Create();
        if (!decoder) {
            engine::Log::Error("Voice: " + decoder.error());
            return;
        }
        // A new voice starts as the player set the speakers (muted or not, the chosen volume), like those already there.
        _speakers.push_back(std::make_unique<VoiceSpeaker>(senderUserId, std::move(decoder).value(), _speakersEnabled, _speakersVolume));
        speaker = _speakers.back().get();
    }
    // The warning is tied to a speaker's first rejected frame, so a stream of bad ones does not
    // fill the log.
    if (!speaker->Receive(sequence, packet, _now) && speaker->framesRejected() == 1)
        engine::Log::Warning("Voice: a frame that does not decode was dropped");
}

void VoiceClient::OnVoiceMemberLeft(const std::string& userId) {
    std::erase_if(_speakers, [&](const auto& s) { return s->userId() == userId; });
}

void VoiceClient::DropSpeakers() { _speakers.clear(); }

} // namespace voice
