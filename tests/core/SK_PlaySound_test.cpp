/*
 * Checks the one-shot sound player in a live engine scene: the pitch and volume its source ends up
 * with, and that a missing clip stays silent. The fixture supplies a listener, and both tests call
 * PlayCurrentSound directly on a fresh object.
 */
#include "core/SK_PlaySound.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

class PlaySoundTest : public testing_support::EngineTest {
protected:
    PlaySoundTest() { engine->CreateObject("Camera").AddComponent<audio::AudioListener>(); }
    // The time scale is set through a static call, so it is put back to 1 by hand.
    ~PlaySoundTest() override { engine::Time::SetTimeScale(1.0f); }
};

TEST_F(PlaySoundTest, AOneShotAtARandomPitchTimesTheTimeScaleSoundsAtVolumeSquared) {
    auto& object = engine->CreateObject("Horn");
    auto& player = object.AddComponent<SK_PlaySound>();
    ASSERT_NE(player.source(), nullptr) << "the source is added when missing";
    player.sounds = {audio::AudioClip::Create("honk", 1.0f)};
    player.volume = 0.5f;
    engine::Time::SetTimeScale(0.5f);
    engine::Random::Seed(3);
    for (int i = 0; i < 50; ++i) {
        player.PlayCurrentSound();
        // A pitch of 0.9 to 1.1 times the scale of 0.5 lands between 0.45 and 0.55.
        EXPECT_GE(player.source()->pitch(), 0.9f * 0.5f);
        EXPECT_LE(player.source()->pitch(), 1.1f * 0.5f);
    }
    EXPECT_FLOAT_EQ(player.source()->volume(), 0.5f);
    EXPECT_TRUE(player.source()->isPlaying());
    EXPECT_EQ(player.source()->clip(), nullptr) << "a one-shot leaves the source's clip alone";
}

TEST_F(PlaySoundTest, AnEmptyEntryPlaysNothing) {
    auto& player = engine->CreateObject("Horn").AddComponent<SK_PlaySound>();
    player.PlayCurrentSound();
    player.sounds = {nullptr};
    player.PlayCurrentSound();
    EXPECT_FALSE(player.source()->isPlaying());
}

} // namespace
