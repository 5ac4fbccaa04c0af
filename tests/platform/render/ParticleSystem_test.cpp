/*
 * Checks how many particles a system emits and keeps as frames pass. Emission follows scaled game
 * time, while the emission switch, Stop() and Play() decide whether it runs at all. The emitted
 * count is a running total that outlives stops and clears, whereas the particle count covers those
 * alive now.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using render::ParticleSystem;

class ParticleSystemTest : public testing_support::EngineTest {
protected:
    // Built as a member, so the base fixture must have its engine ready before this class's
    // members are initialised.
    ParticleSystem& system = engine->CreateObject("Smoke").AddComponent<ParticleSystem>();
};

TEST_F(ParticleSystemTest, EmitsItsRateOverScaledTimeOnlyWhileEmissionIsOn) {
    struct Case {
        float rate;
        bool enabled;
        float timeScale;
        long expected; // after 1 s of frames at 50 per second
    };
    // At 13.75 a second a frame adds 0.275 of a particle, so rounding down in each frame would
    // emit nothing; carried over, the second gives 13. At half speed 25 * 0.5 = 12.5 gives 12.
    const Case cases[] = {
        {25.0f, true, 1.0f, 25},
        {13.75f, true, 1.0f, 13},  // fractions carry over between frames
        {25.0f, false, 1.0f, 0},
        {25.0f, true, 0.5f, 12},   // half a second of game time
        {0.0f, true, 1.0f, 0},
        {-5.0f, true, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " enabled " << c.enabled << " scale " << c.timeScale);
        auto& s = engine->CreateObject("Row").AddComponent<ParticleSystem>();
        s.emission.rateOverTime = c.rate;
        s.emission.enabled = c.enabled;
        engine::Time::SetTimeScale(c.timeScale);
        Frames(50, 0.02f);
        // The scale is global, so it is put back before the next row and the next test.
        engine::Time::SetTimeScale(1.0f);
        EXPECT_EQ(s.emittedCount(), c.expected);
    }
}

TEST_F(ParticleSystemTest, SwitchingEmissionStopsAndResumesTheCount) {
    system.emission.rateOverTime = 10.0f;
    Frames(50, 0.02f);
    EXPECT_EQ(system.emittedCount(), 10);
    system.emission.enabled = false;
    Frames(50, 0.02f);
    EXPECT_EQ(system.emittedCount(), 10);
    EXPECT_FALSE(system.isEmitting());
    system.emission.enabled = true;
    Frames(50, 0.02f);
    // The second spent switched off is not made up for, which would have given 30.
    EXPECT_EQ(system.emittedCount(), 20);
}

TEST_F(ParticleSystemTest, ParticlesDieAfterTheirLifetimeAndTheCapDropsTheRest) {
    system.emission.enabled = false;
    system.startLifetime = 0.5f;
    system.maxParticles = 3;
    // Works with emission switched off. The cap lets in three of the five, and the two dropped
    // ones do not count as emitted.
    system.Emit(5);
    EXPECT_EQ(system.particleCount(), 3);
    EXPECT_EQ(system.emittedCount(), 3);
    // 24 frames are 0.48 s, just short of the lifetime of 0.5 s; two more make 0.52 s.
    Frames(24, 0.02f);
    EXPECT_EQ(system.particleCount(), 3);
    Frames(2, 0.02f);
    EXPECT_EQ(system.particleCount(), 0);
}

TEST_F(ParticleSystemTest, StoppedSystemEmitsNothingAndClearRemovesTheAlive) {
    system.emission.rateOverTime = 50.0f;
    // Long enough that no particle dies of age during the test, so only the clear can remove them.
    system.startLifetime = 10.0f;
    Frames(10, 0.02f);
    EXPECT_EQ(system.particleCount(), 10);
    system.Stop();
    Frames(10, 0.02f);
    EXPECT_EQ(system.emittedCount(), 10);
    EXPECT_EQ(system.particleCount(), 10); // alive ones live on
    // With true the stop also removes the living particles.
    system.Stop(true);
    EXPECT_EQ(system.particleCount(), 0);
    system.Play();
    Frames(10, 0.02f);
    EXPECT_EQ(system.emittedCount(), 20);
}

TEST_F(ParticleSystemTest, WaitsForPlayWhenNotPlayingOnAwake) {
    auto& object = engine->CreateObject("Quiet");
    // Inactive while the component is added, so playOnAwake is already off when activation wakes
    // the system.
    object.SetActive(false);
    auto& quiet = object.AddComponent<ParticleSystem>();
    quiet.playOnAwake = false;
    object.SetActive(true);
    Frames(10, 0.02f);
    EXPECT_FALSE(quiet.isPlaying());
    EXPECT_EQ(quiet.emittedCount(), 0);
}

} // namespace
