#pragma once
#include <cstddef>

namespace voice {

// Voice is mono at 48 kHz, sent in frames of 20 ms.
inline constexpr int kSampleRateHz = 48000;
inline constexpr int kFrameMilliseconds = 20;
inline constexpr std::size_t kFrameSamples = kSampleRateHz / 1000 * kFrameMilliseconds;  // 960
// Opus never needs more for one 20 ms voice frame at our bit rate; a larger packet from a peer is refused.
inline constexpr std::size_t kMaxPacketBytes = 1275;

} // namespace voice
