/*
 * Checks the wheel-slip particle component against a real particle system: the emission rate for a
 * given volume, the enabled flag, the number of particles emitted over time, and the errors logged
 * when there is no system. The fixture puts the system and the component on one object for the
 * first two tests, while the last builds a bare object so that the lookup fails.
 */
#include "vehicle/VHX_WheelSlipParticles.h"

#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class WheelSlipParticlesTest : public testing_support::EngineTest {
protected:
    WheelSlipParticlesTest() {
        auto& object = engine->CreateObject("Smoke");
        system = &object.AddComponent<render::ParticleSystem>();
        particles = &object.AddComponent<VHX_WheelSlipParticles>();
    }
    render::ParticleSystem* system = nullptr;
    VHX_WheelSlipParticles* particles = nullptr;
};

TEST_F(WheelSlipParticlesTest, TheRateFollowsTheVolumeBetweenTheMinimumAndTheMaximum) {
    struct Case {
        float volume;
        float rate;
    };
    // Neither value is finite, and both must give the minimum rate. Infinity is therefore not
    // clamped like 3.0, which gives the maximum of 25.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rate runs in a straight line from 2.5 to 25, so a volume of 0.5 gives 2.5 + 0.5 * 22.5 =
    // 13.75.
    for (const Case c : {Case{0.0f, 2.5f}, Case{0.5f, 13.75f}, Case{1.0f, 25.0f}, Case{3.0f, 25.0f},
                         Case{-1.0f, 2.5f}, Case{nan, 2.5f}, Case{inf, 2.5f}}) {
        SCOPED_TRACE(c.volume);
        particles->Emit(true, c.volume);
        EXPECT_TRUE(system->emission.enabled);
        EXPECT_FLOAT_EQ(system->emission.rateOverTime, c.rate);
    }
    particles->Emit(false);
    EXPECT_FALSE(system->emission.enabled);
    // With the volume left out, the rate must be that of 0.5.
    particles->Emit(true);
    EXPECT_FLOAT_EQ(system->emission.rateOverTime, 13.75f);
    EXPECT_EQ(particles->WheelParticles(), system);
}

TEST_F(WheelSlipParticlesTest, EmissionShowsInTheParticleCount) {
    particles->Emit(true, 1.0f);
    // Fifty frames of 0.02 s make one second, which at 25 particles a second gives 25.
    Frames(50, 0.02f);
    EXPECT_EQ(system->emittedCount(), 25);
    particles->Emit(false, 1.0f);
    Frames(50, 0.02f);
    EXPECT_EQ(system->emittedCount(), 25);
}

TEST_F(WheelSlipParticlesTest, WithoutAParticleSystemEveryUseLogsTheErrorAndStops) {
    auto& bare = engine->CreateObject("Bare Wheel").AddComponent<VHX_WheelSlipParticles>();
    EXPECT_EQ(bare.WheelParticles(), nullptr);
    bare.Emit(true);
    bare.SetEmissionRate(1.0f);
    // WheelParticles, Emit and SetEmissionRate each look for the system and log once, which makes
    // three.
    EXPECT_EQ(log.Count("Particles couldn't found on this gameobject named Bare Wheel! In order to use the wheel "
                        "particles on your wheels, ensure that your prefab has proper particle system."),
              3);
    // One added later is found.
    auto& late = bare.gameObject().AddComponent<render::ParticleSystem>();
    EXPECT_EQ(bare.WheelParticles(), &late);
}

} // namespace
