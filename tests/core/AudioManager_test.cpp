/*
 * Checks how the audio manager turns volumes into mixer levels, which settings it stores, and how
 * it plays effects on objects of their own. The fixture registers three mixers before any manager
 * exists, and the manager finds them by name. Mixers and preferences are shared state, so the
 * tests reset them where one step could colour the next.
 */
#include "core/AudioManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/ShellTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using audio::AudioMixer;
using Orvanta::AudioManager;
using Orvanta::SoundEffect;
using Orvanta::UserPrefsManager;

// The three mixers as resources, the manager loading them by name.
class AudioManagerTest : public shell_tests::ShellTest {
protected:
    // Each mixer exposes one volume parameter under the name that the tests later read back, so
    // the two names of a pair belong together.
    AudioManagerTest() {
        for (auto [name, parameter] : {std::pair{"MusicMixer", "MusicVolume"}, std::pair{"SFXMixer", "SFXVolume"},
                                       std::pair{"OtherSoundsMixer", "OtherSoundsVolume"}}) {
            auto mixer = AudioMixer::Create(name);
            (void)mixer->ExposeVolume(parameter);
            AudioMixer::AddResource(mixer);
        }
        engine::GameObject::Create("Camera").AddComponent<audio::AudioListener>();
    }
    // The mixer resources are static and would otherwise still be there for the next test.
    ~AudioManagerTest() override { AudioMixer::ClearResources(); }
    static float Db(const std::shared_ptr<AudioMixer>& mixer, const char* parameter) {
        // 999 is far from every level expected here, so a parameter that is not exposed fails the
        // comparison instead of reading as 0 dB.
        return mixer->GetFloat(parameter).value_or(999.0f);
    }
};

TEST_F(AudioManagerTest, VolumesSetTheMixersInDecibelsAndAreStoredUnlessMuted) {
    struct Case {
        const char* name;
        std::optional<std::string> muted;  // SFX_MUTED and MUSIC_MUTED as stored
        float volume;
        float decibels;  // what both kinds of mixer show afterwards (0 when untouched)
        bool stored;
    };
    // The level is 20 times the base-10 logarithm of the volume: 0.5 gives -6.0206 and 0.1 gives
    // -20. Zero has no logarithm and is held at -80. A muted case leaves the mixers at 0 and
    // stores no volume.
    const std::vector<Case> cases = {
        {"full", std::nullopt, 1.0f, 0.0f, true},
        {"half", std::nullopt, 0.5f, -6.0206f, true},
        {"a tenth", std::nullopt, 0.1f, -20.0f, true},
        {"zero is silence, not minus infinity", std::nullopt, 0.0f, -80.0f, true},
        {"muted \"true\"", std::string("true"), 0.5f, 0.0f, false},
        {"muted \"1\"", std::string("1"), 0.5f, 0.0f, false},
        {"\"True\" is not muted", std::string("True"), 0.5f, -6.0206f, true},
        {"\"false\"", std::string("false"), 0.1f, -20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Volumes stored by an earlier case would make HasKey true in a muted one, and an old mute
        // flag would silence a case that sets none.
        UserPrefsManager::ClearAll();
        if (c.muted) {
            UserPrefsManager::SetString(UserPrefsManager::SFX_MUTED, *c.muted);
            UserPrefsManager::SetString(UserPrefsManager::MUSIC_MUTED, *c.muted);
        }
        auto& object = engine::GameObject::Create("Sound");
        AudioManager& sound = object.AddComponent<AudioManager>();
        // The manager must hold the very mixer that was registered, or the levels read below would
        // say nothing about it.
        ASSERT_EQ(sound.sfxAudioMixer, AudioMixer::Load("SFXMixer"));
        (void)sound.sfxAudioMixer->SetFloat("SFXVolume", 0.0f);
        (void)sound.otherSoundsAudioMixer->SetFloat("OtherSoundsVolume", 0.0f);
        (void)sound.musicAudioMixer->SetFloat("MusicVolume", 0.0f);
        // All cases share the mixers, so they were put back to 0 just above. Otherwise the -80
        // left by the zero case could still stand in the muted case after it, which expects 0.
        sound.SetSFXVolume(c.volume);
        sound.SetMusicVolume(c.volume);
        EXPECT_NEAR(Db(sound.sfxAudioMixer, "SFXVolume"), c.decibels, 1e-3f);
        EXPECT_NEAR(Db(sound.otherSoundsAudioMixer, "OtherSoundsVolume"), c.decibels, 1e-3f);
        EXPECT_NEAR(Db(sound.musicAudioMixer, "MusicVolume"), c.decibels, 1e-3f);
        EXPECT_EQ(UserPrefsManager::HasKey(UserPrefsManager::SFX_VOLUME), c.stored);
        EXPECT_EQ(UserPrefsManager::HasKey(UserPrefsManager::MUSIC_VOLUME), c.stored);
        // The store keeps the volume as given, between 0 and 1, and not the decibels: the half
        // case reads back 0.5.
        if (c.stored) {
            EXPECT_FLOAT_EQ(UserPrefsManager::GetFloat(UserPrefsManager::SFX_VOLUME, -1.0f), c.volume);
        }
        engine::Engine::DestroyImmediate(&object);
    }
}

TEST_F(AudioManagerTest, MutingSetsMinus80AndStoresNothing) {
    AudioManager& sound = AudioManager::Instance();
    sound.MuteSFX();
    // Muting uses the same -80 floor as a volume of zero.
    EXPECT_EQ(Db(sound.sfxAudioMixer, "SFXVolume"), -80.0f);
    EXPECT_EQ(Db(sound.otherSoundsAudioMixer, "OtherSoundsVolume"), -80.0f);
    // Read before MuteMusic, to show that muting the effects leaves the music alone.
    EXPECT_EQ(Db(sound.musicAudioMixer, "MusicVolume"), 0.0f);
    sound.MuteMusic();
    EXPECT_EQ(Db(sound.musicAudioMixer, "MusicVolume"), -80.0f);
    EXPECT_FALSE(UserPrefsManager::HasKey(UserPrefsManager::SFX_VOLUME));
}

TEST_F(AudioManagerTest, AnEffectPlaysOnceOnItsOwnObjectThroughTheEffectsMaster) {
    AudioManager& sound = AudioManager::Instance();
    // With a single clip in the list, whichever entry the manager picks is the coin clip.
    sound._coinsSounds = {audio::AudioClip::Create("coin", 0.4f)};
    UserPrefsManager::SetFloat(UserPrefsManager::SFX_VOLUME, 0.6f);
    // After the position come the flag for spatial sound and the minimum and maximum distance,
    // which the checks below find on the source as blend 1, 2 and 40.
    sound.PlaySound(SoundEffect::Coins, {1.0f, 2.0f, 3.0f}, true, 2.0f, 40.0f);
    engine::GameObject* object = nullptr;
    // PlaySound is not used to get the object, so the test looks for it by name: "AudioSource_"
    // followed by the name of the effect.
    for (auto* s : engine::Engine::FindAll<audio::AudioSource>())
        if (s->gameObject().name() == "AudioSource_Coins") object = &s->gameObject();
    ASSERT_NE(object, nullptr);
    const auto& source = *object->GetComponent<audio::AudioSource>();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip()->name(), "coin");
    EXPECT_EQ(source.spatialBlend(), 1.0f);
    EXPECT_EQ(source.minDistance(), 2.0f);
    EXPECT_EQ(source.maxDistance(), 40.0f);
    EXPECT_FLOAT_EQ(source.volume(), 0.6f);
    EXPECT_EQ(source.outputAudioMixerGroup(), sound.sfxAudioMixer->FindMatchingGroups("Master").front());
    EXPECT_EQ(object->transform().position(), (engine::Vector3{1.0f, 2.0f, 3.0f}));
    // The reference turns false once the object is destroyed, where the plain pointer would
    // dangle; the object must not be used after the wait.
    engine::Ref<engine::GameObject> gone(object);
    // 0.45 s is just longer than the 0.4 s clip.
    Seconds(0.45f);
    EXPECT_FALSE(gone) << "removed after its clip";

    // The stored volume is still 0.6, so the silence checked below comes from the mute flag alone.
    UserPrefsManager::SetString(UserPrefsManager::SFX_MUTED, "true");
    sound._clickSound = audio::AudioClip::Create("click", 0.1f);
    sound.PlaySound(SoundEffect::Click, {}, false);
    engine::GameObject* click = nullptr;
    for (auto* s : engine::Engine::FindAll<audio::AudioSource>())
        if (s->gameObject().name() == "AudioSource_Click") click = &s->gameObject();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->GetComponent<audio::AudioSource>()->volume(), 0.0f) << "muted effects play silent";
    EXPECT_EQ(click->GetComponent<audio::AudioSource>()->spatialBlend(), 0.0f);
}

TEST_F(AudioManagerTest, AnEffectWithoutAClipWarnsAndPlaysNothing) {
    AudioManager& sound = AudioManager::Instance();
    // The count is compared after the calls, to show that no source is left behind by an effect
    // without a clip.
    const std::size_t before = engine::Engine::FindAll<audio::AudioSource>().size();
    sound.PlaySound(SoundEffect::Coins, {});
    sound.PlaySound(SoundEffect::PanFry, {});
    // 42 lies outside the named effects, so the warning shows the bare number in place of a name.
    sound.PlaySound(static_cast<SoundEffect>(42), {});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No audio clip assigned for Coins")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No audio clip assigned for PanFry"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No audio clip assigned for 42"));
    EXPECT_EQ(engine::Engine::FindAll<audio::AudioSource>().size(), before);
    sound.StopSoundEffect(SoundEffect::Coins);  // nothing to stop
}

TEST_F(AudioManagerTest, EveryEffectPlaysItsOwnClip) {
    AudioManager& sound = AudioManager::Instance();
    // The order matters: the position in this list is the number of the effect, and each clip is
    // named after that number. Swapping two entries would make the loop below fail.
    std::vector<AudioManager::Clip*> single = {
        &sound._clickSound,      &sound._levelEndSound,   &sound._orderSound,         &sound._clockSound,
        &sound._grillReadySound, &sound._sambosaSound,    &sound._coffeSound,         &sound._itemToTrashSound,
        &sound._itemFillSound,   &sound._itemPickSound,   &sound._platePlacingSound,  &sound._plateReadySound};
    for (std::size_t i = 0; i < single.size(); ++i) *single[i] = audio::AudioClip::Create(std::to_string(i), 1.0f);
    // Effects 12 to 16 choose from lists; one clip in each makes the result certain.
    sound._coinsSounds = {audio::AudioClip::Create("12", 1.0f)};
    sound._happyMaleSounds = {audio::AudioClip::Create("13", 1.0f)};
    sound._angryMaleSounds = {audio::AudioClip::Create("14", 1.0f)};
    sound._happyFemaleSounds = {audio::AudioClip::Create("15", 1.0f)};
    sound._angryFemaleSounds = {audio::AudioClip::Create("16", 1.0f)};
    sound._grillingSound = audio::AudioClip::Create("17", 1.0f);
    sound._panFrySound = audio::AudioClip::Create("18", 1.0f);
    // Covers the numbers 0 to 18, which are the twelve single clips, the five lists and the two
    // set last. An effect added beyond 18 needs a clip above and a higher limit here.
    for (int effect = 0; effect <= 18; ++effect) {
        SCOPED_TRACE(Orvanta::SoundEffectName(static_cast<SoundEffect>(effect)));
        auto clip = sound.ClipFor(static_cast<SoundEffect>(effect));
        ASSERT_NE(clip, nullptr);
        // For effect 13 the clip must be "13", the one in the happy male list; any mix-up between
        // two effects shows as a different number.
        EXPECT_EQ(clip->name(), std::to_string(effect));
    }
    EXPECT_EQ(Orvanta::SoundEffectName(SoundEffect::AngryFemale), "AngryFemale");
}

} // namespace
