/*
 * Turns one sender's numbered packets into level readings. Receive drops late packets, has the
 * decoder conceal short gaps, decodes the packet, then meters the frame twice: as it arrived, and
 * scaled by the gain. A rejected packet leaves the expected number and the levels as they were.
 */
#include "platform/voice/VoiceSpeaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voice {
namespace {

constexpr std::uint32_t kMaxConcealedGap = 5;  // frames (100 ms); a longer gap restarts the voice

// An infinite volume also becomes 0, not 1.
float CleanVolume(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

} // namespace

VoiceSpeaker::VoiceSpeaker(std::string userId, std::unique_ptr<VoiceDecoder> decoder, bool enabled, float volume)
    : _userId(std::move(userId)), _decoder(std::move(decoder)), _enabled(enabled), _volume(CleanVolume(volume)) {}

void VoiceSpeaker::SetVolume(float volume) { _volume = CleanVolume(volume); }

bool VoiceSpeaker::Receive(std::uint32_t sequence, std::span<const std::uint8_t> packet, double nowSeconds) {
    if (_started) {
        // Expecting 0xFFFFFFFF and getting 1 gives a gap of 2; expecting 10 and getting 9 gives
        // 0xFFFFFFFF, which counts as late.
        std::uint32_t gap = sequence - _nextSequence;  // wraps
        if (gap > 0x80000000u) {                        // older than the last one: late, dropped
            ++_framesRejected;
            return false;
        }
        if (gap > 0 && gap <= kMaxConcealedGap) {
            for (std::uint32_t i = 0; i < gap; ++i) (void)_decoder->Conceal();
            _framesConcealed += gap;
        }
    }
    auto frame = _decoder->Decode(packet);
    if (!frame) {
        ++_framesRejected;
        return false;
    }
    _started = true;
    _nextSequence = sequence + 1;
    ++_framesReceived;
    _lastFrameSeconds = nowSeconds;
    _received.Add(frame.value());
    std::vector<float> played(frame.value());
    // A switched-off voice is still decoded and metered; only its played samples become zero.
    const float gain = _enabled ? _volume : 0.0f;
    for (float& s : played) s *= gain;
    _played.Add(played);
    _lastReceivedDb = LevelMeter::LevelDb(frame.value());
    _lastPlayedDb = LevelMeter::LevelDb(played);
    return true;
}

} // namespace voice
