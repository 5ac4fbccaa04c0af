/*
 * Turns WAV bytes into a clip that keeps the format figures and the length but not the samples.
 * LoadWav reads the whole file into memory and hands it to FromWav, which walks the chunks in
 * order, remembers the format chunk and returns as soon as it meets the data chunk. Failures come
 * back as a Result with a reason, while Create takes a length directly and corrects a bad one.
 */
#include "platform/audio/AudioClip.h"

#include "platform/engine/Log.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace audio {
namespace {

// WAV numbers are little-endian, so the bytes 44 AC 00 00 give 44100. The caller must make sure
// that four bytes exist from `at`; nothing is checked here.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return b[at] == tag[0] && b[at + 1] == tag[1] && b[at + 2] == tag[2] && b[at + 3] == tag[3];
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0.0f) {
        engine::Log::Warning("Audio clip " + name + " has no valid length; it plays for 0 seconds");
        lengthSeconds = 0.0f;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSeconds));
}

engine::Result<std::shared_ptr<AudioClip>> AudioClip::FromWav(std::string name, std::span<const std::uint8_t> bytes) {
    using R = engine::Result<std::shared_ptr<AudioClip>>;
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return R::Fail("not a RIFF WAVE file");
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    // Chunks follow one another, each padded to an even size; unknown ones are skipped.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compared by subtraction, because body + size could wrap where size_t has 32 bits. The
        // subtraction itself cannot, as the loop condition keeps body within the buffer.
        if (size > bytes.size() - body) {
            // A data chunk cut short (a file still being written) counts what is there; anything else is broken.
            if (!Tag(bytes, at, "data")) return R::Fail("a chunk runs past the end of the file");
        }
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (Tag(bytes, at, "fmt ")) {
            if (available < 16) return R::Fail("the format chunk is too short");
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            rate = U32(bytes, body + 4);
            bits = U16(bytes, body + 14);
            // An extensible header keeps the real format code at the start of its sub-format
            // field, 24 bytes into the chunk, so 26 bytes must be present to read it.
            if (format == kExtensible && available >= 26) format = U16(bytes, body + 24);
            haveFormat = true;
        } else if (Tag(bytes, at, "data")) {
            if (!haveFormat) return R::Fail("the data comes before its format");
            if (format != kPcm && format != kFloat) return R::Fail("only PCM and float samples are read");
            // Zero channels would make frameBytes 0 and the division below invalid; a zero rate
            // would spoil the length in the same way.
            if (channels == 0 || rate == 0 || rate > 768000) return R::Fail("the format names no channels or no rate");
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return R::Fail("unsupported sample size");
            if (format == kFloat && bits != 32) return R::Fail("float samples must be 32-bit");
            const std::size_t frameBytes = std::size_t(channels) * (bits / 8);
            auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), 0.0f));
            clip->_frequency = static_cast<int>(rate);
            clip->_channels = channels;
            // Whole frames count and a partial last one is dropped: 16-bit stereo has 4-byte
            // frames, so 176403 bytes at 44100 Hz give 44100 frames and a length of 1 second.
            clip->_samples = static_cast<long long>(available / frameBytes);
            clip->_lengthSeconds = static_cast<float>(static_cast<double>(clip->_samples) / rate);
            return R::Ok(std::move(clip));
        }
        // The pad byte is not part of the stored size, so a chunk of size 5 moves on by 6.
        at = body + size + (size & 1u);
        if (at < body) break;  // overflow on a huge size
    }
    return R::Fail("the file holds no sample data");
}

engine::Result<std::shared_ptr<AudioClip>> AudioClip::LoadWav(std::string name, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Result<std::shared_ptr<AudioClip>>::Fail("cannot open " + path.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = FromWav(std::move(name), bytes);
    if (!clip) return engine::Result<std::shared_ptr<AudioClip>>::Fail(path.string() + ": " + clip.error());
    return clip;
}

} // namespace audio
