/*
 * Checks the music manager: which playlist a scene gets, how tracks follow each other, and how a
 * single manager survives scene loads. The fixture registers three empty scenes, enters scene 1 as
 * the menu and builds a kept music object; the tests then load scenes and let simulated time pass.
 * Scene 1 gets the menu playlist and the other scenes the gameplay one, and the switch comes one
 * second after the scene change.
 */
#include "core/SK_SoundtrackManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

namespace {

using audio::AudioClip;

// A kept music object with three menu tracks and two gameplay tracks, scenes 0, 1 and 2 to go to.
class SoundtrackTest : public testing_support::EngineTest {
protected:
    SoundtrackTest() {
        for (int index : {0, 1, 2}) engine->RegisterScene(index, "Scene " + std::to_string(index), [](engine::Scene&) {});
        engine->LoadScene(1);
        Frames(1);  // the menu is active before the music starts
        engine->CreateObject("Camera").AddComponent<audio::AudioListener>();
    }
    SK_SoundtrackManager& Music(const std::string& name = "Music") {
        auto& object = engine->CreateObject(name);
        // Without this the object would go with its scene at the next LoadScene, and the playlist
        // switch could not be observed.
        engine::Engine::KeepAcrossLoads(object);
        auto& source = object.AddComponent<audio::AudioSource>();
        // The source must not start by itself, so that whatever is heard was started by the
        // manager.
        source.SetPlayOnAwake(false);
        auto& music = object.AddComponent<SK_SoundtrackManager>();
        music.audioSource = &source;
        music.mainMenuSoundtracks = {AudioClip::Create("menu 1", 30), AudioClip::Create("menu 2", 30),
                                     AudioClip::Create("menu 3", 30)};
        music.gameplaySoundtracks = {AudioClip::Create("race 1", 30), AudioClip::Create("race 2", 30)};
        return music;
    }
    // Returns an empty string when there is no source, no clip or nothing playing, so a comparison
    // with a track name also proves that sound is running.
    static std::string Playing(const SK_SoundtrackManager& music) {
        const audio::AudioSource* source = music.audioSource.Get();
        return source && source->isPlaying() && source->clip() ? source->clip()->name() : "";
    }
};

TEST_F(SoundtrackTest, TheMenuPlaylistPlaysFirstAndNextAndPreviousWrap) {
    SK_SoundtrackManager& music = Music();
    Frames(1);
    ASSERT_EQ(music.currentPlaylist(), &music.mainMenuSoundtracks);
    // rfind with position 0 is a prefix test. The starting track is left open, so the loop below
    // first moves to the last one.
    EXPECT_EQ(Playing(music).rfind("menu ", 0), 0u);
    while (music.currentTrackIndex() != 2) music.PlayNextTrack();
    EXPECT_EQ(Playing(music), "menu 3");
    music.PlayNextTrack();
    EXPECT_EQ(Playing(music), "menu 1");
    music.PlayPreviousTrack();
    EXPECT_EQ(Playing(music), "menu 3");
    music.PlayPreviousTrack();
    EXPECT_EQ(Playing(music), "menu 2");
}

TEST_F(SoundtrackTest, ATrackThatEndsIsFollowedByTheNextOne) {
    SK_SoundtrackManager& music = Music();
    Frames(1);
    const int first = music.currentTrackIndex();
    // Slightly more than one 30 s clip, so exactly one change of track is due; the modulo covers a
    // start on the last of the three.
    Seconds(30.1f);
    EXPECT_EQ(music.currentTrackIndex(), (first + 1) % 3);
    EXPECT_NE(Playing(music), "");
}

TEST_F(SoundtrackTest, OneSecondAfterASceneChangeTheMainMenuGetsMenuMusicAndEveryOtherSceneGameplayMusic) {
    struct Step {
        int scene;
        bool menuMusic;
    };
    // The first scene (0) is no menu: it gets the gameplay music too.
    const std::vector<Step> steps = {{2, false}, {1, true}, {0, false}, {1, true}};
    SK_SoundtrackManager& music = Music();
    Frames(1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scene);
        const auto* before = music.currentPlaylist();
        engine->LoadScene(step.scene);
        Seconds(0.95f);
        EXPECT_EQ(music.currentPlaylist(), before) << "not before the second has passed";
        // Together with the 0.95 s above this makes 1.05 s, which brackets the one-second delay
        // from both sides.
        Seconds(0.1f);
        EXPECT_EQ(music.currentPlaylist(), step.menuMusic ? &music.mainMenuSoundtracks : &music.gameplaySoundtracks);
        EXPECT_EQ(Playing(music).rfind(step.menuMusic ? "menu " : "race ", 0), 0u) << Playing(music);
    }
    for (int index : {-1, 0, 2, 7}) EXPECT_FALSE(SK_SoundtrackManager::IsMainMenuScene(index)) << index;
    EXPECT_TRUE(SK_SoundtrackManager::IsMainMenuScene(1));
}

TEST_F(SoundtrackTest, TheFirstManagerStaysAndAGoneManagerHearsNoSceneChange) {
    SK_SoundtrackManager& first = Music("First");
    Frames(1);
    // The second manager must give way: the instance still points to the first, and a search finds
    // one manager.
    Music("Second");
    Frames(1);
    EXPECT_EQ(SK_SoundtrackManager::Instance.Get(), &first);
    EXPECT_EQ(engine::Engine::FindAll<SK_SoundtrackManager>().size(), 1u);
    engine::Engine::Destroy(&first.gameObject());
    Frames(1);
    EXPECT_FALSE(SK_SoundtrackManager::Instance);
    engine->LoadScene(2);  // would reach a destroyed manager if it were still subscribed
    Seconds(1.5f);
    // A count of 0 proves that the destroyed manager removed its own subscription.
    EXPECT_EQ(engine->activeSceneChanged.Count(), 0u);
}

TEST_F(SoundtrackTest, WithoutASourceItSaysSoAndStaysOff) {
    auto& object = engine->CreateObject("Music");
    auto& music = object.AddComponent<SK_SoundtrackManager>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AudioSource is not assigned on Music!")) << log.Dump();
    EXPECT_FALSE(music.enabled());
}

} // namespace
