/*
 * Builds WAV files in memory and checks that the reader turns them into 48 kHz mono, pads with
 * silence after the end and refuses what it can't read. Wav writes a plain 44-byte header followed
 * by 16-bit samples, and because that layout is fixed, the refusal cases can damage single fields
 * by byte offset. Levels are checked with the level meter, so a wrong gain shows up as well as a
 * wrong length.
 */
#include "platform/voice/LevelMeter.h"
#include "platform/voice/WavSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); }
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); }

// A 16-bit PCM WAV of a 440 Hz sine at `amplitude`, the same in every channel.
std::vector<std::uint8_t> Wav(int rate, int channels, float seconds, float amplitude, int bits = 16) {
    // Samples are built first because two header fields depend on their total size. The bits
    // argument changes only the header; the samples are written with 16 bits in any case.
    std::vector<std::uint8_t> data;
    int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        float s = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / rate));
        // The cast goes through int16_t because converting a negative float straight to an
        // unsigned type is undefined. The second cast keeps the two's complement bits.
        for (int c = 0; c < channels; ++c) Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767.0f)));
    }
    std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 8 + 16 for the format chunk and
    // 8 for the data chunk's header make 36, plus the samples.
    Put32(b, static_cast<std::uint32_t>(36 + data.size()));
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 16);
    // Format 1 is uncompressed PCM, whose format chunk is 16 bytes long.
    Put16(b, 1);
    Put16(b, static_cast<std::uint16_t>(channels));
    Put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame over all channels: 48000 Hz stereo gives 192000 and
    // 4.
    Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(bits));
    for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// One second must come out as about 48000 samples at any file rate; the margin of 2 allows for
// rounding when resampling. The level must stay at -9.03 dB, that of a sine at 0.5, so two equal
// channels have to be averaged: adding them would read 6 dB more.
TEST(WavSource, ReadsAt48kHzMonoWhateverTheFileHolds) {
    struct Case { int rate; int channels; };
    for (Case c : {Case{48000, 1}, Case{48000, 2}, Case{24000, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        auto source = voice::WavSource::FromBytes(Wav(c.rate, c.channels, 1.0f, 0.5f));
        ASSERT_TRUE(source) << source.error();
        EXPECT_NEAR(static_cast<double>(source.value()->sampleCount()), 48000.0, 2.0);
        std::vector<float> all(48000);
        source.value()->Read(all);
        EXPECT_NEAR(voice::LevelMeter::LevelDb(all), -9.03, 0.2);
    }
}

TEST(WavSource, GivesSilenceOnceTheFileIsPlayed) {
    auto source = voice::WavSource::FromBytes(Wav(48000, 1, 0.01f, 0.5f));  // 480 samples
    ASSERT_TRUE(source);
    // Filled with 1.0 beforehand, so the second half reads as silence only if Read overwrites it
    // with zeros and does not just stop after the 480 samples.
    std::vector<float> frame(960, 1.0f);
    source.value()->Read(frame);
    EXPECT_TRUE(source.value()->finished());
    EXPECT_EQ(voice::LevelMeter::LevelDb(std::span(frame).subspan(480)), voice::LevelMeter::kSilenceDb);
}

TEST(WavSource, RefusesWhatIsNotAReadableWav) {
    auto good = Wav(48000, 1, 0.1f, 0.5f);
    auto eightBit = Wav(48000, 1, 0.1f, 0.5f);
    // Byte 34 is the low byte of the bits per sample; its high byte is already 0.
    eightBit[34] = 8;
    auto badRate = good;
    // Bytes 24 to 27 hold the sample rate. Zero has to be refused, since resampling would divide
    // by it.
    badRate[24] = 0; badRate[25] = 0; badRate[26] = 0; badRate[27] = 0;
    auto notWave = good;
    // Bytes 8 to 11 hold the form type, so this is a well-formed RIFF file of another kind.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    struct Case { const char* name; std::vector<std::uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<std::uint8_t>(64, 'x')},
        {"not WAVE", notWave},
        {"8-bit", eightBit},
        {"no rate", badRate},
        {"no format chunk", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(voice::WavSource::FromBytes(c.bytes));
    }
    // A file that can't be opened is reported through the same kind of result as bad bytes, not by
    // an exception.
    EXPECT_FALSE(voice::WavSource::Load("/nonexistent/voice.wav"));
}

// The header still claims the full length. The 2000 missing bytes are 1000 mono samples of 2 bytes
// each, so 3800 of the 4800 remain and are accepted.
TEST(WavSource, KeepsWhatACutFileHolds) {
    auto cut = Wav(48000, 1, 0.1f, 0.5f);
    cut.resize(cut.size() - 2000);
    auto source = voice::WavSource::FromBytes(cut);
    ASSERT_TRUE(source) << source.error();
    EXPECT_EQ(source.value()->sampleCount(), 4800u - 1000u);
}

} // namespace
