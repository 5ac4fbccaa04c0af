/*
 * Runs audio sources on the engine's simulated clock and checks when they play, where in the clip
 * they stand and how loud they are heard. Each test makes a source, gives it a clip, lets frames
 * pass and reads the state back. Volume and pause on the listener, and the time scale, are statics
 * that outlive an engine, so the fixture and the table loops put them back by hand.
 */
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <vector>

namespace {

using audio::AudioClip;
using audio::AudioListener;
using audio::AudioSource;

// A listener at the origin; the listener's statics start fresh in every test.
class AudioTest : public testing_support::EngineTest {
protected:
    // The base fixture already holds a running engine when this body starts, so the camera can be
    // created here.
    AudioTest() {
        AudioListener::SetVolume(1.0f);
        AudioListener::SetPause(false);
        engine->CreateObject("Camera").AddComponent<AudioListener>();
    }
    // A test may end paused or at time scale 0, which would freeze the clock for whatever runs
    // next.
    ~AudioTest() override {
        AudioListener::SetVolume(1.0f);
        AudioListener::SetPause(false);
        engine::Time::SetTimeScale(1.0f);
    }
    // Switches play-on-awake off, so a source starts only when the test says so. The engine owns
    // the object, and the reference ends with it.
    AudioSource& Source(const char* name = "Speaker") {
        auto& s = engine->CreateObject(name).AddComponent<AudioSource>();
        s.SetPlayOnAwake(false);
        return s;
    }
    std::shared_ptr<AudioClip> clip = AudioClip::Create("song", 1.0f);
};

TEST_F(AudioTest, PlaybackFollowsTheClockPitchLoopAndPause) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> setup;
        float seconds;
        bool playing;
        float time;
    };
    // The expected time is seconds * pitch * time scale, wrapped at the one-second length when
    // looping: 2.5 s gives 0.5. A clip that has run out stands at 0 again. A source frozen by the
    // listener or the time scale still counts as playing, unlike one paused by its own Pause().
    const std::vector<Case> cases = {
        {"half way", [](AudioSource&) {}, 0.5f, true, 0.5f},
        {"ends at its length", [](AudioSource&) {}, 1.0f, false, 0.0f},
        {"loop keeps playing", [](AudioSource& s) { s.SetLoop(true); }, 2.5f, true, 0.5f},
        {"pitch 2 plays twice as fast", [](AudioSource& s) { s.SetPitch(2.0f); }, 0.25f, true, 0.5f},
        {"pitch 2 halves the time", [](AudioSource& s) { s.SetPitch(2.0f); }, 0.5f, false, 0.0f},
        {"listener pause freezes", [](AudioSource&) { AudioListener::SetPause(true); }, 2.0f, true, 0.0f},
        {"a source may ignore the listener's pause",
         [](AudioSource& s) {
             AudioListener::SetPause(true);
             s.SetIgnoreListenerPause(true);
         },
         0.5f, true, 0.5f},
        {"time scale 0 freezes a scaled source", [](AudioSource&) { engine::Time::SetTimeScale(0.0f); }, 2.0f, true,
         0.0f},
        {"half time scale", [](AudioSource&) { engine::Time::SetTimeScale(0.5f); }, 1.0f, true, 0.5f},
        {"an unscaled source ignores the time scale",
         [](AudioSource& s) {
             engine::Time::SetTimeScale(0.0f);
             s.SetTimeMode(audio::AudioTime::Unscaled);
         },
         0.5f, true, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the listener paused or the time scale at 0.
        AudioListener::SetPause(false);
        engine::Time::SetTimeScale(1.0f);
        auto& source = Source();
        source.SetClip(clip);
        source.Play();
        // The setup comes after Play(), so each setting has to act on a clip that is already
        // running.
        c.setup(source);
        Seconds(c.seconds);
        EXPECT_EQ(source.isPlaying(), c.playing);
        EXPECT_NEAR(source.time(), c.time, 1e-3);
        engine::Engine::DestroyImmediate(&source.gameObject());
    }
}

TEST_F(AudioTest, ResumingAndRestarting) {
    auto& source = Source();
    source.SetClip(clip);
    source.Play();
    Seconds(0.25f);
    source.Pause();
    Seconds(0.5f);
    EXPECT_FALSE(source.isPlaying());
    source.UnPause();
    Seconds(0.25f);
    // Only the time outside the pause counts: 0.25 + 0.25 = 0.5, although a full second has
    // passed.
    EXPECT_NEAR(source.time(), 0.5f, 1e-3);
    source.Play();  // while playing: from the start
    EXPECT_EQ(source.time(), 0.0f);

    // Playing from a stored position (the radio's resume).
    source.Stop();
    auto song = AudioClip::Create("long song", 180.0f);
    source.SetClip(song);
    // A position set while stopped is kept by Play(), so one second later it reads 42 + 1 = 43.
    // Only a Play() on a source already playing rewinds.
    source.SetTime(42.0f);
    source.Play();
    Seconds(1.0f);
    EXPECT_NEAR(source.time(), 43.0f, 1e-3);
    // Changing the clip stops the source and rewinds it, so the 43 s never carry over into a clip
    // one second long.
    source.SetClip(clip);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioTest, AOneShotObjectIsDestroyedWhenItsClipEnds) {
    auto& source = Source("Crashed SFX");
    source.SetDestroyObjectWhenFinished(true);
    source.PlayOneShot(AudioClip::Create("crash", 0.5f), 0.75f);
    // The reference turns false once the object is destroyed, so the end can be checked without
    // touching the dead source.
    engine::Ref<engine::GameObject> object(&source.gameObject());
    // Half a second is 30 frames at 60 per second: the object must live through the 29th and be
    // gone after the 30th.
    Frames(29);
    ASSERT_TRUE(object);
    EXPECT_TRUE(source.isPlaying());
    Frames(1);
    EXPECT_FALSE(object);
}

TEST_F(AudioTest, StoppingIsNotFinishing) {
    auto& source = Source();
    source.SetDestroyObjectWhenFinished(true);
    source.SetClip(clip);
    source.Play();
    source.PlayOneShot(clip);
    // Stop() ends both the clip and the one-shot. Neither ran out by itself, so the destroy flag
    // must not fire, even after twice the clip's length.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    engine::Ref<AudioSource> alive(&source);
    Seconds(2.0f);
    EXPECT_TRUE(alive);
}

TEST_F(AudioTest, AOneShotPlaysOverTheClipAndCountsAsPlaying) {
    auto& source = Source();
    source.SetClip(clip);
    source.PlayOneShot(AudioClip::Create("switch", 0.5f));
    EXPECT_TRUE(source.isPlaying());
    Seconds(0.5f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);  // the clip itself never started
}

TEST_F(AudioTest, PlayingNeedsAClipAndAnEnabledSource) {
    auto& source = Source();
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.isPlaying());
    // Play() and PlayOneShot() each warn in their own words, and exactly once.
    EXPECT_EQ(log.Count("has no clip"), 1) << log.Dump();
    EXPECT_EQ(log.Count("no clip given"), 1) << log.Dump();

    source.SetClip(clip);
    source.gameObject().SetActive(false);
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "disabled or inactive")) << log.Dump();
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakeStartsAgain) {
    auto& source = Source();
    source.SetClip(clip);
    source.SetPlayOnAwake(true);
    source.Play();
    Seconds(0.5f);
    // Disabling is a stop and not a pause: the clip starts again from 0 on enabling, not from the
    // 0.5 it had reached.
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    source.SetEnabled(true);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioTest, ASceneSourceWithPlayOnAwakePlaysOnceEnabled) {
    engine->RegisterScene(0, "Menu", [this](engine::Scene&) {
        // Made without the Source() helper, so play-on-awake keeps its default. The clip arrives
        // only after AddComponent() returns, so playback has to start later than that call.
        auto& s = engine->CreateObject("Music").AddComponent<AudioSource>();
        s.SetClip(clip);
    });
    engine->LoadScene(0);
    Frames(1);
    auto* music = engine::Engine::FindFirst<AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, EveryFreshEngineGetsThePlaybackSystem) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The old engine goes first; assigning straight away would build the new one while the old
        // still lived. The second round shows that the playback system is set up for each engine
        // and not once per process.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        auto& source = Source();
        source.SetClip(clip);
        source.Play();
        Seconds(0.5f);
        // The camera went with the first engine, so this also shows that the clock runs without a
        // listener.
        EXPECT_NEAR(source.time(), 0.5f, 1e-3);
    }
}

TEST_F(AudioTest, EffectiveVolumeFallsOffWithDistance) {
    struct Case {
        const char* name;
        float distance;
        float blend;
        float expected;
    };
    // Attenuation is min / distance, with the distance held between 1 and 10: 5 gives 0.2, and 20
    // counts as 10 and gives 0.1. The blend mixes that with full volume, so at distance 2 a blend
    // of 0.5 gives 0.5 * 1 + 0.5 * 0.5 = 0.75.
    const Case cases[] = {
        {"within min", 0.5f, 1.0f, 1.0f},      {"at twice min", 2.0f, 1.0f, 0.5f}, {"at five", 5.0f, 1.0f, 0.2f},
        {"beyond max is held", 20.0f, 1.0f, 0.1f}, {"half spatial", 2.0f, 0.5f, 0.75f}, {"flat", 20.0f, 0.0f, 1.0f},
    };
    auto& source = Source();
    source.SetClip(clip);
    source.SetLoop(true);
    source.SetMinDistance(1.0f);
    source.SetMaxDistance(10.0f);
    source.Play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source.transform().SetPosition({0.0f, 0.0f, c.distance});
        source.SetSpatialBlend(c.blend);
        EXPECT_NEAR(source.Attenuation(), c.expected, 1e-5);
        EXPECT_NEAR(source.EffectiveVolume(), c.expected, 1e-5);
    }
}

TEST_F(AudioTest, EffectiveVolumeIsWhatThePlayerHears) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> setup;
        float expected;
    };
    // Starting from a source volume of 0.8, a master volume of 0.5 gives 0.4. The last four cases
    // must be silent whatever the volumes say.
    const std::vector<Case> cases = {
        {"plain", [](AudioSource&) {}, 0.8f},
        {"master volume", [](AudioSource&) { AudioListener::SetVolume(0.5f); }, 0.4f},
        {"ignoring the master volume",
         [](AudioSource& s) {
             AudioListener::SetVolume(0.5f);
             s.SetIgnoreListenerVolume(true);
         },
         0.8f},
        {"muted", [](AudioSource& s) { s.SetMute(true); }, 0.0f},
        {"stopped", [](AudioSource& s) { s.Stop(); }, 0.0f},
        {"listener paused", [](AudioSource&) { AudioListener::SetPause(true); }, 0.0f},
        {"no listener", [](AudioSource&) { engine::Engine::DestroyImmediate(engine::Engine::FindObject("Camera")); },
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One case destroys the camera, so each gets a new engine and listener. The listener's
        // statics survive the engine and are reset separately.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        AudioListener::SetVolume(1.0f);
        AudioListener::SetPause(false);
        engine->CreateObject("Camera").AddComponent<AudioListener>();
        auto& source = Source();
        source.SetClip(clip);
        source.SetVolume(0.8f);
        source.Play();
        c.setup(source);
        EXPECT_NEAR(source.EffectiveVolume(), c.expected, 1e-6);
    }
}

TEST_F(AudioTest, VolumesAndClipLengthsAreKeptInRange) {
    auto& source = Source();
    source.SetVolume(3.0f);
    EXPECT_EQ(source.volume(), 1.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // A negative length becomes 0, and the warning names the clip.
    EXPECT_EQ(AudioClip::Create("broken", -2.0f)->length(), 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "broken")) << log.Dump();
}

} // namespace
