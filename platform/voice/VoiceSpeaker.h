#pragma once
#include "platform/voice/LevelMeter.h"
#include "platform/voice/VoiceDecoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace voice {

// One remote voice: decodes its packets, measures what arrived and what would be played (after the
// enabled switch and the volume).
class VoiceSpeaker {
public:
    VoiceSpeaker(std::string userId, std::unique_ptr<VoiceDecoder> decoder, bool enabled, float volume);

    const std::string& userId() const { return _userId; }
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }
    float volume() const { return _volume; }
    // 0..1; anything else is clamped, a non-number becomes 0.
    void SetVolume(float volume);

    // False (and counted as rejected) for a packet that does not decode.
    bool Receive(std::uint32_t sequence, std::span<const std::uint8_t> packet, double nowSeconds);

    std::uint64_t framesReceived() const { return _framesReceived; }
    std::uint64_t framesRejected() const { return _framesRejected; }
    std::uint64_t framesConcealed() const { return _framesConcealed; }
    double receivedLevelDb() const { return _received.LevelDb(); }
    double playedLevelDb() const { return _played.LevelDb(); }
    // The latest frame alone, as received and as played.
    double lastReceivedLevelDb() const { return _lastReceivedDb; }
    double lastPlayedLevelDb() const { return _lastPlayedDb; }
    double lastFrameSeconds() const { return _lastFrameSeconds; }

private:
    std::string _userId;
    std::unique_ptr<VoiceDecoder> _decoder;
    bool _enabled;
    float _volume;
    bool _started = false;
    std::uint32_t _nextSequence = 0;
    std::uint64_t _framesReceived = 0, _framesRejected = 0, _framesConcealed = 0;
    LevelMeter _received, _played;
    double _lastFrameSeconds = -1.0;
    double _lastReceivedDb = LevelMeter::kSilenceDb, _lastPlayedDb = LevelMeter::kSilenceDb;
};

} // namespace voice
