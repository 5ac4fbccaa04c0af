/*
 * Checks how a mixer turns volumes into decibels and gains, which parameters it lets callers set,
 * how groups multiply along their path, and how a playing source takes on its group's gain. The
 * first four tests need no engine; the last builds a small scene, because a source is heard only
 * with a listener in it.
 */
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using audio::AudioMixer;

TEST(AudioMixerTest, VolumesMapToDecibelsWithSilenceAtMinus80) {
    struct Case {
        float volume;
        float decibels;
    };
    // The mapping is 20 * log10(volume), so 0.1 gives -20 and 0.0001 lands exactly on -80. By
    // formula 0.00001 would be -100, but it is held at the floor, as are zero, negatives and NaN.
    const std::vector<Case> cases = {
        {1.0f, 0.0f},   {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.0001f, -80.0f}, {0.00001f, -80.0f},
        {0.0f, -80.0f}, {-1.0f, -80.0f},  {std::numeric_limits<float>::quiet_NaN(), -80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(AudioMixer::VolumeToDecibels(c.volume), c.decibels, 1e-3f);
    }
    // Exact zero is required here: the plain formula 10^(-80/20) would leave a gain of 0.0001.
    EXPECT_EQ(AudioMixer::DecibelsToGain(-80.0f), 0.0f);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-6.0206f), 0.5f, 1e-4f);
}

TEST(AudioMixerTest, OnlyExposedParametersTakeValuesHeldToTheirRange) {
    auto mixer = AudioMixer::Create("SFXMixer");
    ASSERT_TRUE(mixer->ExposeVolume("SFXVolume"));
    EXPECT_FALSE(mixer->ExposeVolume("Other", "No Such Group"));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), 0.0f);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -12.0f));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), -12.0f);
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", -3.0f));
    EXPECT_FALSE(mixer->GetFloat("MusicVolume").has_value());
    // NaN is refused and leaves the -12 in place, while infinite or too large values are accepted
    // and clamped into -80 to 20.
    EXPECT_FALSE(mixer->SetFloat("SFXVolume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), -12.0f);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -std::numeric_limits<float>::infinity()));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), -80.0f);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", 50.0f));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), 20.0f);
}

TEST(AudioMixerTest, GroupsAreFoundByPathAndMultiplyTheirParentsGain) {
    auto mixer = AudioMixer::Create("Music");
    auto songs = mixer->AddGroup("Songs");
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->path(), "Master/Songs");
    EXPECT_EQ(mixer->AddGroup("Orphan", "Nowhere"), nullptr);
    ASSERT_TRUE(mixer->ExposeVolume("MasterVolume"));
    ASSERT_TRUE(mixer->ExposeVolume("SongsVolume", "Songs"));
    (void)mixer->SetFloat("MasterVolume", -6.0206f);
    (void)mixer->SetFloat("SongsVolume", -6.0206f);
    // Both groups stand at about half gain, so the child ends at 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(songs->Gain(), 0.25f, 1e-4f);
    const auto master = mixer->FindMatchingGroups("Master");
    // The search goes by path, so "Master" also matches "Master/Songs". The master itself must
    // come first, since callers take front() to get it.
    ASSERT_EQ(master.size(), 2u);
    EXPECT_EQ(master.front()->name(), "Master");
    EXPECT_EQ(mixer->FindMatchingGroups("Songs").size(), 1u);
    EXPECT_EQ(songs->audioMixer(), mixer);
}

TEST(AudioMixerTest, ResourcesAreLoadedByName) {
    // Resources outlive a single mixer, so the list is emptied before and after the test.
    AudioMixer::ClearResources();
    EXPECT_EQ(AudioMixer::Load("MusicMixer"), nullptr);
    auto mixer = AudioMixer::Create("MusicMixer");
    AudioMixer::AddResource(mixer);
    EXPECT_EQ(AudioMixer::Load("MusicMixer"), mixer);
    AudioMixer::ClearResources();
}

class MixedSourceTest : public testing_support::EngineTest {};

TEST_F(MixedSourceTest, ASourceSoundsAtItsGroupsGainAndMutedAtMinus80) {
    audio::AudioListener::SetVolume(1.0f);
    engine->CreateObject("Camera").AddComponent<audio::AudioListener>();
    auto mixer = AudioMixer::Create("SFXMixer");
    ASSERT_TRUE(mixer->ExposeVolume("SFXVolume"));
    auto& source = engine->CreateObject("Speaker").AddComponent<audio::AudioSource>();
    source.SetClip(audio::AudioClip::Create("skid", 2.0f));
    source.SetOutputAudioMixerGroup(mixer->FindMatchingGroups("Master").front());
    source.Play();
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 1.0f);
    (void)mixer->SetFloat("SFXVolume", -20.0f);
    // -20 dB is a gain of 10^(-20/20) = 0.1.
    EXPECT_NEAR(source.EffectiveVolume(), 0.1f, 1e-5f);
    (void)mixer->SetFloat("SFXVolume", AudioMixer::kSilentDecibels);
    EXPECT_EQ(source.EffectiveVolume(), 0.0f);
    EXPECT_TRUE(source.isPlaying()) << "a silent bus still plays on the clock";
}

} // namespace
