/*
 * WAV files are built byte by byte in memory, so each test knows exactly what a header claims and
 * how much sound follows it. The clip tests parse such bytes directly; the library tests write
 * them to a temporary folder and fetch them by name, counting the errors logged on the way. The
 * remaining tests cover the start announcements of an audio source and the ranges of the filters.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFilters.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "tests/support/EngineFixture.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as WAV files store numbers: 16000 is 0x3E80 and becomes 80 3E 00 00.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Chunk names are exactly four characters, so `t` must have at least four; a shorter name is
// filled with a space, as in "fmt ".
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV file: RIFF header, optional chunks, "fmt " and "data" of `dataBytes` (declared `declared`).
Bytes Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataBytes,
          std::uint32_t declared, bool extraChunk = false) {
    Bytes b;
    Tag(b, "RIFF");
    // The overall size stays zero even in files that must be accepted, so the parser may not
    // depend on it.
    Put32(b, 0);
    Tag(b, "WAVE");
    if (extraChunk) {
        Tag(b, "LIST");
        Put32(b, 3);  // odd: padded to 4
        for (char c : {'a', 'b', 'c', '\0'}) b.push_back(static_cast<std::uint8_t>(c));
    }
    Tag(b, "fmt ");
    Put32(b, 16);
    Put16(b, format);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, then bytes per frame: 16-bit mono at 8000 Hz gives 16000 and 2.
    Put32(b, rate * channels * bits / 8);
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, bits);
    Tag(b, "data");
    // May claim more than is really added below, which makes a file that was cut short.
    Put32(b, declared);
    b.resize(b.size() + dataBytes, 0);
    return b;
}

TEST(AudioClipTest, AWavFileGivesItsRealLengthOrTheReasonItIsRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        float seconds;
    };
    Bytes notWave = Wav(1, 1, 8000, 16, 16000, 16000);
    // Offset 8 follows "RIFF" and the size, where "WAVE" stands; the rest of the file stays valid,
    // so only this name can be the reason for refusal.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    // The length is the data present divided by the bytes per second. Stereo needs 8000 * 2 * 2 =
    // 32000 a second, so 16000 bytes last 0.5 s. The cut file claims 16000 but holds 4000, which
    // is 0.25 s. With no channels or no rate the divisor would be zero, so those must be refused
    // first.
    const std::vector<Case> cases = {
        {"one second of 16-bit mono at 8 kHz", Wav(1, 1, 8000, 16, 16000, 16000), true, 1.0f},
        {"stereo halves the frames", Wav(1, 2, 8000, 16, 16000, 16000), true, 0.5f},
        {"8-bit", Wav(1, 1, 11025, 8, 11025, 11025), true, 1.0f},
        {"float samples", Wav(3, 1, 4000, 32, 16000, 16000), true, 1.0f},
        {"an odd chunk before the format is skipped with its pad byte", Wav(1, 1, 8000, 16, 8000, 8000, true), true,
         0.5f},
        {"data cut short counts what is there", Wav(1, 1, 8000, 16, 4000, 16000), true, 0.25f},
        {"not a WAVE", notWave, false, 0.0f},
        {"compressed samples", Wav(2, 1, 8000, 4, 100, 100), false, 0.0f},
        {"no channels", Wav(1, 0, 8000, 16, 100, 100), false, 0.0f},
        {"no rate", Wav(1, 1, 0, 16, 100, 100), false, 0.0f},
        {"12-bit", Wav(1, 1, 8000, 12, 100, 100), false, 0.0f},
        {"empty", Bytes{}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = audio::AudioClip::FromWav("clip", c.bytes);
        ASSERT_EQ(clip.ok(), c.ok) << (clip.ok() ? std::string() : clip.error());
        if (c.ok) {
            EXPECT_FLOAT_EQ((*clip)->length(), c.seconds);
        }
    }
}

class ClipLibraryTest : public testing_support::EngineTest {
protected:
    // "crash" holds 12000 bytes at 16000 a second, hence the 0.75 s expected later. "broken" has
    // the right ending but no sound in it, so it is found and then refused.
    ClipLibraryTest() {
        folder = std::filesystem::temp_directory_path() / ("ds-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const Bytes crash = Wav(1, 1, 8000, 16, 12000, 12000);
        std::ofstream(folder / "crash.wav", std::ios::binary).write(reinterpret_cast<const char*>(crash.data()),
                                                                     static_cast<std::streamsize>(crash.size()));
        std::ofstream(folder / "broken.wav", std::ios::binary) << "not a sound";
        audio::ClipLibrary::SetDirectory(folder);
    }
    ~ClipLibraryTest() override {
        // The library's folder is static, so it is cleared before the folder itself is deleted and
        // cannot carry over into another test.
        audio::ClipLibrary::SetDirectory({});
        std::filesystem::remove_all(folder);
    }
    int Errors() const {
        int n = 0;
        // The comparison adds one for an error line and zero for any other.
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }
    std::filesystem::path folder;
};

TEST_F(ClipLibraryTest, ClipsAreReadOnceByNameAndNamesNeverLeaveTheFolder) {
    auto crash = audio::ClipLibrary::Get("crash");
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(crash->name(), "crash");
    EXPECT_FLOAT_EQ(crash->length(), 0.75f);
    // The same pointer, so the second request is answered with the clip already read.
    EXPECT_EQ(audio::ClipLibrary::Get("crash"), crash);
    for (const char* bad : {"", "../crash", "sub/crash", ".hidden", "broken", "missing"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(audio::ClipLibrary::Get(bad), nullptr);
    }
    // One error for each of the six names above, whether the name was refused, the file was
    // missing or its contents were bad.
    EXPECT_EQ(Errors(), 6) << log.Dump();
    EXPECT_EQ(audio::ClipLibrary::Get("missing"), nullptr);
    EXPECT_EQ(Errors(), 6) << "a missing clip is reported once";
}

TEST_F(ClipLibraryTest, EveryStartOfAClipIsAnnouncedButNotAResume) {
    engine->CreateObject("Camera").AddComponent<audio::AudioListener>();
    auto& source = engine->CreateObject("Speaker").AddComponent<audio::AudioSource>();
    std::vector<std::string> heard;
    // The event is static while the callback writes to a local vector, so it must be unsubscribed
    // before the test ends.
    const int id = audio::AudioSource::clipStarted.Subscribe(
        [&](const audio::AudioSource&, const audio::AudioClip& clip) { heard.push_back(clip.name()); });
    source.SetClip(audio::AudioClip::Create("song", 3.0f));
    source.Play();
    // Three calls to Play give two announcements: the one after the pause goes on with the same
    // run, while the one during playback begins again. The one-shot adds the third.
    source.Pause();
    source.Play();  // resumes
    source.Play();  // restarts
    source.PlayOneShot(audio::AudioClip::Create("switch", 0.3f));
    audio::AudioSource::clipStarted.Unsubscribe(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"song", "song", "switch"}));
}

TEST(AudioFilterTest, CutoffsAndResonanceStayInTheirRange) {
    testing_support::LogCapture log;
    engine::Engine engine;
    auto& object = engine.CreateObject("Speaker");
    auto& high = object.AddComponent<audio::AudioHighPassFilter>();
    auto& low = object.AddComponent<audio::AudioLowPassFilter>();
    high.SetCutoffFrequency(1.0f);  // below hearing
    high.SetHighpassResonanceQ(50.0f);
    low.SetCutoffFrequency(1e6f);
    // NaN is neither below nor above a limit, so clamping by comparison would let it through; it
    // ends up as 1 instead of at either end of the range.
    low.SetLowpassResonanceQ(std::nanf(""));
    EXPECT_EQ(high.cutoffFrequency(), 10.0f);
    EXPECT_EQ(high.highpassResonanceQ(), 10.0f);
    EXPECT_EQ(low.cutoffFrequency(), 22000.0f);
    EXPECT_EQ(low.lowpassResonanceQ(), 1.0f);
}

} // namespace
