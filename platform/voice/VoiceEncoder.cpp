/*
 * Wraps one Opus encoder set up for mono speech. Create() makes and tunes it, then Encode() turns
 * one full frame at a time into a packet; frames must come in stream order because the codec
 * builds on earlier ones.
 */
#include "platform/voice/VoiceEncoder.h"

#include <opus/opus.h>

#include <string>

namespace voice {

// Frees the Opus handle on each way out, including a Create() that fails after the encoder was
// made.
struct VoiceEncoder::State {
    OpusEncoder* encoder = nullptr;
    ~State() {
        if (encoder) opus_encoder_destroy(encoder);
    }
};

VoiceEncoder::VoiceEncoder(std::unique_ptr<State> state) : _state(std::move(state)) {}
VoiceEncoder::~VoiceEncoder() = default;

engine::Result<std::unique_ptr<VoiceEncoder>> VoiceEncoder::Create(int bitRate) {
    auto state = std::make_unique<State>();
    int error = OPUS_OK;
    state->encoder = opus_encoder_create(kSampleRateHz, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !state->encoder)
        return engine::Result<std::unique_ptr<VoiceEncoder>>::Fail(std::string("voice encoder: ") + opus_strerror(error));
    // A bit rate that Opus does not accept fails the creation instead of leaving the encoder at
    // its default.
    if (opus_encoder_ctl(state->encoder, OPUS_SET_BITRATE(bitRate)) != OPUS_OK)
        return engine::Result<std::unique_ptr<VoiceEncoder>>::Fail("voice encoder: bit rate " + std::to_string(bitRate) + " refused");
    // Only a hint about the content; encoding works without it, so its result does not decide the
    // creation.
    opus_encoder_ctl(state->encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    return engine::Result<std::unique_ptr<VoiceEncoder>>::Ok(std::unique_ptr<VoiceEncoder>(new VoiceEncoder(std::move(state))));
}

engine::Result<std::vector<std::uint8_t>> VoiceEncoder::Encode(std::span<const float> frame) {
    using R = engine::Result<std::vector<std::uint8_t>>;
    // Opus reads a full frame from the pointer whatever the span's size, so a shorter one would be
    // read past its end.
    if (frame.size() != kFrameSamples)
        return R::Fail("voice encoder: a frame holds " + std::to_string(kFrameSamples) + " samples, not " + std::to_string(frame.size()));
    std::vector<std::uint8_t> packet(kMaxPacketBytes);
    opus_int32 bytes = opus_encode_float(_state->encoder, frame.data(), static_cast<int>(kFrameSamples), packet.data(),
                                         static_cast<opus_int32>(packet.size()));
    if (bytes < 0) return R::Fail(std::string("voice encoder: ") + opus_strerror(bytes));
    // The buffer starts at the largest size allowed, which is also the limit given to Opus, and
    // shrinks to the bytes written.
    packet.resize(static_cast<std::size_t>(bytes));
    return R::Ok(std::move(packet));
}

int VoiceEncoder::LookaheadSamples() const {
    opus_int32 samples = 0;
    // The delay the codec adds, in samples, or 0 when Opus does not answer the query.
    return opus_encoder_ctl(_state->encoder, OPUS_GET_LOOKAHEAD(&samples)) == OPUS_OK ? static_cast<int>(samples) : 0;
}

} // namespace voice
