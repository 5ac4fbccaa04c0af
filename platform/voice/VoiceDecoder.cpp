/*
 * Wraps one Opus decoder that turns packets into mono frames of a fixed length. Create() is the
 * only way to get one, and it fails rather than hand out an object with no decoder. The codec
 * carries state from frame to frame, so Decode() and Conceal() must be called in the order of the
 * stream, with one decoder per voice.
 */
#include "platform/voice/VoiceDecoder.h"

#include <opus/opus.h>

#include <string>

namespace voice {

// Owns the Opus handle, so a failed Create() frees whatever it had made. Defined here to keep the
// Opus header out of the class header.
struct VoiceDecoder::State {
    OpusDecoder* decoder = nullptr;
    ~State() {
        if (decoder) opus_decoder_destroy(decoder);
    }
};

VoiceDecoder::VoiceDecoder(std::unique_ptr<State> state) : _state(std::move(state)) {}
VoiceDecoder::~VoiceDecoder() = default;

engine::Result<std::unique_ptr<VoiceDecoder>> VoiceDecoder::Create() {
    auto state = std::make_unique<State>();
    int error = OPUS_OK;
    state->decoder = opus_decoder_create(kSampleRateHz, 1, &error);
    if (error != OPUS_OK || !state->decoder)
        return engine::Result<std::unique_ptr<VoiceDecoder>>::Fail(std::string("voice decoder: ") + opus_strerror(error));
    return engine::Result<std::unique_ptr<VoiceDecoder>>::Ok(std::unique_ptr<VoiceDecoder>(new VoiceDecoder(std::move(state))));
}

engine::Result<std::vector<float>> VoiceDecoder::Decode(std::span<const std::uint8_t> packet) {
    using R = engine::Result<std::vector<float>>;
    // Opus takes a packet of no bytes as a lost one and would conceal it instead of failing.
    if (packet.empty()) return R::Fail("voice decoder: empty packet");
    if (packet.size() > kMaxPacketBytes) return R::Fail("voice decoder: packet of " + std::to_string(packet.size()) + " bytes");
    // A packet must hold exactly one 20 ms frame, or a peer could make us decode up to 120 ms at once.
    int samples = opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()), kSampleRateHz);
    if (samples < 0) return R::Fail(std::string("voice decoder: ") + opus_strerror(samples));
    if (static_cast<std::size_t>(samples) != kFrameSamples)
        return R::Fail("voice decoder: packet of " + std::to_string(samples) + " samples");
    std::vector<float> frame(kFrameSamples);
    int decoded = opus_decode_float(_state->decoder, packet.data(), static_cast<opus_int32>(packet.size()), frame.data(),
                                    static_cast<int>(kFrameSamples), 0);
    if (decoded < 0) return R::Fail(std::string("voice decoder: ") + opus_strerror(decoded));
    frame.resize(static_cast<std::size_t>(decoded));
    return R::Ok(std::move(frame));
}

std::vector<float> VoiceDecoder::Conceal() {
    std::vector<float> frame(kFrameSamples);
    // A null packet tells Opus that a frame was lost, and it continues the sound from what it
    // decoded before.
    int decoded = opus_decode_float(_state->decoder, nullptr, 0, frame.data(), static_cast<int>(kFrameSamples), 0);
    frame.resize(decoded > 0 ? static_cast<std::size_t>(decoded) : 0);
    // Fills up with silence, so the caller gets a full frame even when concealment fails.
    frame.resize(kFrameSamples, 0.0f);
    return frame;
}

} // namespace voice
