#pragma once
#include "platform/engine/Result.h"
#include "platform/voice/VoiceSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace voice {

// A WAV file played once as the voice: PCM 16-bit or 32-bit float, any channel count (mixed down to
// mono), at 48 kHz or resampled to it.
class WavSource final : public VoiceSource {
public:
    [[nodiscard]] static engine::Result<std::unique_ptr<WavSource>> FromBytes(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static engine::Result<std::unique_ptr<WavSource>> Load(const std::filesystem::path& path);

    void Read(std::span<float> samples) override;
    std::size_t sampleCount() const { return _samples.size(); }
    bool finished() const { return _next >= _samples.size(); }

private:
    explicit WavSource(std::vector<float> samples) : _samples(std::move(samples)) {}
    std::vector<float> _samples;  // 48 kHz mono
    std::size_t _next = 0;
};

} // namespace voice
