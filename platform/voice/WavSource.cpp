/*
 * Converts WAV data to 48 kHz mono floats and plays them once. Load reads the file and hands its
 * bytes to FromBytes, which walks the chunks, checks format and length, mixes the channels down
 * and resamples where the rate differs. Input it refuses comes back as a failed Result, so a
 * WavSource exists only with converted samples. Read then moves a cursor over them.
 */
#include "platform/voice/WavSource.h"

#include "platform/voice/VoiceFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace voice {
namespace {

using Loaded = engine::Result<std::unique_ptr<WavSource>>;

// The top byte is widened to unsigned first, as shifting 128 or more by 24 would not fit an int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::size_t kMaxSeconds = 600;  // a longer file is not a voice line

} // namespace

Loaded WavSource::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Loaded::Fail("not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::span<const std::uint8_t> data;
    // Chunks may come in any order, and those with other tags are skipped; each starts with a
    // 4-byte tag and a 4-byte size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::size_t size = Le32(chunk + 4);
        std::size_t body = at + 8;
        if (size > bytes.size() - body) size = bytes.size() - body;  // a cut file keeps what it holds
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = static_cast<int>(Le32(chunk + 12));
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && size >= 40) format = Le16(chunk + 32);  // extensible: the sub-format's tag
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(body, size);
        }
        // Chunks are padded to an even length: a 5-byte body advances by 6.
        at = body + size + (size & 1);
    }
    // A rate beyond the int range turned negative in the cast and is refused here too. Zero
    // channels would make frameBytes zero and break the division below.
    if (channels < 1 || rate < 8000 || rate > 192000) return Loaded::Fail("no usable format chunk");
    if (!((format == 1 && bits == 16) || (format == 3 && bits == 32)))
        return Loaded::Fail("only 16-bit PCM or 32-bit float WAV files are read (format " + std::to_string(format) + ", " +
                            std::to_string(bits) + " bits)");
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = data.size() / frameBytes;
    if (frames > kMaxSeconds * static_cast<std::size_t>(rate)) return Loaded::Fail("longer than " + std::to_string(kMaxSeconds) + " s");
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* p = data.data() + i * frameBytes + static_cast<std::size_t>(c) * (bits / 8);
            if (bits == 16) {
                // -32768 becomes exactly -1, 32767 just under 1.
                sum += static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
            } else {
                std::uint32_t raw = Le32(p);
                float f;
                std::memcpy(&f, &raw, sizeof f);
                // One NaN would otherwise spoil the whole mixed sample.
                sum += std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
            }
        }
        // The average keeps the mix within -1..1: 1.0 and 0.5 give 0.75.
        mono[i] = sum / static_cast<float>(channels);
    }
    if (rate != kSampleRateHz && frames > 0) {  // linear resampling is enough for a voice check
        const double ratio = static_cast<double>(rate) / kSampleRateHz;
        std::vector<float> resampled(static_cast<std::size_t>(static_cast<double>(frames) / ratio));
        for (std::size_t i = 0; i < resampled.size(); ++i) {
            double at = static_cast<double>(i) * ratio;
            auto lo = static_cast<std::size_t>(at);
            // The last input sample has no right neighbour, so it is held. At 24000 Hz the ratio
            // is 0.5: output 3 reads position 1.5, halfway between inputs 1 and 2.
            std::size_t hi = std::min(lo + 1, frames - 1);
            float t = static_cast<float>(at - static_cast<double>(lo));
            resampled[i] = mono[lo] + (mono[hi] - mono[lo]) * t;
        }
        mono = std::move(resampled);
    }
    return Loaded::Ok(std::unique_ptr<WavSource>(new WavSource(std::move(mono))));
}

Loaded WavSource::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Loaded::Fail("cannot open " + path.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto loaded = FromBytes(bytes);
    if (!loaded) return Loaded::Fail(path.string() + ": " + loaded.error());
    return loaded;
}

void WavSource::Read(std::span<float> samples) {
    // _next never passes the end, so the subtraction cannot wrap; at the end n is 0 and the span
    // is all silence.
    std::size_t n = std::min(samples.size(), _samples.size() - _next);
    std::copy_n(_samples.begin() + static_cast<std::ptrdiff_t>(_next), n, samples.begin());
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(n), samples.end(), 0.0f);
    _next += n;
}

} // namespace voice
