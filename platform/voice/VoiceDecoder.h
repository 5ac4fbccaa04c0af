#pragma once
#include "platform/engine/Result.h"
#include "platform/voice/VoiceFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace voice {

// Opus decoder for one remote voice: packet to one 20 ms mono frame.
class VoiceDecoder {
public:
    [[nodiscard]] static engine::Result<std::unique_ptr<VoiceDecoder>> Create();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // A packet that is empty, too large or not Opus is refused with the reason; the decoder stays usable.
    [[nodiscard]] engine::Result<std::vector<float>> Decode(std::span<const std::uint8_t> packet);
    // A frame standing in for a lost packet (the codec's concealment).
    [[nodiscard]] std::vector<float> Conceal();

private:
    struct State;
    explicit VoiceDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

} // namespace voice
