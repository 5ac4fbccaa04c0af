#pragma once
#include "platform/engine/Result.h"
#include "platform/voice/VoiceFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace voice {

// Opus encoder for speech: one 20 ms mono frame (kFrameSamples floats in -1..1) to one packet.
class VoiceEncoder {
public:
    static constexpr int kDefaultBitRate = 24000;  // bits per second

    [[nodiscard]] static engine::Result<std::unique_ptr<VoiceEncoder>> Create(int bitRate = kDefaultBitRate);
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    // Fails on a frame of another length.
    [[nodiscard]] engine::Result<std::vector<std::uint8_t>> Encode(std::span<const float> frame);
    // How far the codec looks ahead: the delay it adds beyond the frame itself.
    int LookaheadSamples() const;

private:
    struct State;
    explicit VoiceEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

} // namespace voice
