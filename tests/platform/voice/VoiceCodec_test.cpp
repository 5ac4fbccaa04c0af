/*
 * Checks the level meter against known tones, then uses it to show that a tone survives encoding
 * and decoding. Encoder and decoder are made through Create, which can fail, so results are tested
 * before use. The remaining cases feed both sides input of the wrong size or shape and expect an
 * error, not a crash.
 */
#include "platform/voice/LevelMeter.h"
#include "platform/voice/ToneSource.h"
#include "platform/voice/VoiceDecoder.h"
#include "platform/voice/VoiceEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using voice::kFrameSamples;

// A sine's RMS is its amplitude divided by the square root of 2, so full scale reads 20 *
// log10(0.7071) = -3.01 dB, and half of that amplitude 6.02 dB less.
TEST(LevelMeter, ReadsRmsRelativeToFullScale) {
    struct Case { float amplitude; double db; };
    for (Case c : {Case{1.0f, -3.01}, Case{0.5f, -9.03}, Case{0.1f, -23.01}}) {
        SCOPED_TRACE(c.amplitude);
        voice::ToneSource tone(440.0f, c.amplitude);
        // One second holds 440 whole periods, so no partial period shifts the RMS.
        std::vector<float> block(voice::kSampleRateHz);
        tone.Read(block);
        EXPECT_NEAR(voice::LevelMeter::LevelDb(block), c.db, 0.05);
    }
    std::vector<float> silence(960, 0.0f);
    // Silence would be minus infinity in decibels; the meter gives a fixed floor instead, also
    // when nothing has been added yet.
    EXPECT_EQ(voice::LevelMeter::LevelDb(silence), voice::LevelMeter::kSilenceDb);
    EXPECT_EQ(voice::LevelMeter().LevelDb(), voice::LevelMeter::kSilenceDb);
}

TEST(VoiceCodec, ToneKeepsItsLevelThroughOpus) {
    auto encoder = voice::VoiceEncoder::Create();
    auto decoder = voice::VoiceDecoder::Create();
    ASSERT_TRUE(encoder) << encoder.error();
    ASSERT_TRUE(decoder) << decoder.error();
    voice::ToneSource tone(440.0f, 0.5f);
    voice::LevelMeter sent, received;
    std::array<float, kFrameSamples> frame{};
    for (int i = 0; i < 100; ++i) {  // 2 s
        tone.Read(frame);
        auto packet = encoder.value()->Encode(frame);
        ASSERT_TRUE(packet) << packet.error();
        // 24000 bits / 8 / 50 frames a second is 60 bytes on average; the limit of 200 leaves room
        // for larger single packets.
        EXPECT_LE(packet->size(), 200u) << "24 kbit/s is 60 bytes a frame";
        auto decoded = decoder.value()->Decode(packet.value());
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->size(), kFrameSamples);
        sent.Add(frame);
        // The received meter skips the first 5 frames, 100 ms, while the sent one takes all 100.
        // The levels stay comparable because the tone is steady.
        if (i >= 5) received.Add(decoded.value());  // past the codec's start-up
    }
    EXPECT_NEAR(received.LevelDb(), sent.LevelDb(), 1.0);
}

// Two whole frames are refused just like a short one: the encoder neither splits nor pads, so the
// caller has to cut the stream into frames.
TEST(VoiceCodec, EncoderTakesOnlyWholeFrames) {
    auto encoder = voice::VoiceEncoder::Create();
    ASSERT_TRUE(encoder);
    std::vector<float> shortFrame(kFrameSamples - 1), longFrame(kFrameSamples * 2);
    EXPECT_FALSE(encoder.value()->Encode(shortFrame));
    EXPECT_FALSE(encoder.value()->Encode(longFrame));
}

TEST(VoiceCodec, DecoderRefusesPacketsThatAreNotOneVoiceFrame) {
    auto decoder = voice::VoiceDecoder::Create();
    ASSERT_TRUE(decoder);
    // Apart from the empty and the oversized packet, the entries are refused for what their header
    // bytes claim: a wrong frame length, or a frame count that is absent or too high.
    struct Case { const char* name; std::vector<std::uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"larger than any frame", std::vector<std::uint8_t>(voice::kMaxPacketBytes + 1, 0x08)},
        {"40 ms frame", {0x10, 0x01, 0x02, 0x03}},
        {"code 3 without its count byte", {0x0B}},
        {"code 3 claiming 48 frames", {0x0B, 0x30, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decoder.value()->Decode(c.bytes);
        EXPECT_FALSE(decoded);
        EXPECT_NE(decoded.error(), "");
    }
    // Still usable afterwards.
    auto encoder = voice::VoiceEncoder::Create();
    // The same decoder takes a valid packet after all the refusals, so a bad packet must not spoil
    // its state for the rest of a stream.
    std::array<float, kFrameSamples> frame{};
    auto packet = encoder.value()->Encode(frame);
    EXPECT_TRUE(decoder.value()->Decode(packet.value()));
}

} // namespace
