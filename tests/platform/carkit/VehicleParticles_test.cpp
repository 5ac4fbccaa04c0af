#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/VehicleParticles.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/carkit/WheelSlipEmitter.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace carkit_test {
namespace {

using carkit::CarController;
using carkit::VehicleParticles;
using carkit::WheelCollider;

// Ground particles that remember what they were last told.
struct RecordingEmitter final : engine::Component, carkit::WheelSlipEmitter {
    bool emitting = false;
    float volume = -1.0f;
    int calls = 0;
    void Emit(bool state, float v) override {
        emitting = state;
        volume = v;
        ++calls;
    }
};

class VehicleParticlesTest : public CarTest {
protected:
    VehicleParticlesTest() {
        // Both templates carry the same recorder, so a test tells smoke from dust by the object's
        // name or address, not by its emitter type.
        for (const char* path : {"Particles/Smoke", "Particles/Dust"})
            engine->RegisterTemplate(path, [](engine::GameObject& root) { root.AddComponent<RecordingEmitter>(); });
        car = &MakeCar();
        particles = &engine::GameObject::Create("Particles", &car->transform()).AddComponent<VehicleParticles>();
        particles->groundParticles = {{"asphalt", "Particles/Smoke"}, {"sand", "Particles/Dust"}};
    }
    // The settings instance is global. Without this reset the threshold set by one test would
    // still apply in the next.
    ~VehicleParticlesTest() override { carkit::VehicleSettings::SetInstance(nullptr); }

    // Look the emitter up again after the ground changes, because the wheel may then use another
    // object. Null means that the wheel has no particles at the moment.
    RecordingEmitter* EmitterOf(const WheelCollider& wheel) const {
        engine::GameObject* made = particles->CurrentParticles(wheel);
        return made ? made->GetComponent<RecordingEmitter>() : nullptr;
    }
    WheelCollider& RearLeft() const { return *car->rearAxle.left; }
    // Changes each box collider whose object is named "Ground". The particles react when frames
    // run, so callers step at least one before looking.
    void GroundIs(const std::string& material) {
        for (auto* tile : engine::Engine::FindAll<physics::BoxCollider>())
            if (tile->gameObject().name() == "Ground") tile->SetMaterial(material);
    }

    CarController* car = nullptr;
    VehicleParticles* particles = nullptr;
};

TEST_F(VehicleParticlesTest, EachWheelEmitsWhileItsSlipIsAboveTheThreshold) {
    Seconds(1.0f);
    for (WheelCollider* wheel : car->AllWheels()) {
        RecordingEmitter* emitter = EmitterOf(*wheel);
        ASSERT_NE(emitter, nullptr) << wheel->gameObject().name();
        EXPECT_FALSE(emitter->emitting); // standing still
        // The particles are direct children of their wheel, which is what lets the ground test
        // count them there.
        EXPECT_EQ(&particles->CurrentParticles(*wheel)->transform().parent()->gameObject(), &wheel->gameObject());
    }
    // A launch at full throttle spins the rear wheels, then they grip again.
    driver->inputs.throttleInput = 1.0f;
    const float threshold = particles->SlipThreshold();
    // Nothing in this test sets a threshold, so this is the default value.
    EXPECT_FLOAT_EQ(threshold, 0.35f);
    int emittingFrames = 0;
    int quietFrames = 0;
    // The condition is never true, so the run uses its full four seconds and the callback does the
    // checking as it goes.
    RunUntil([] { return false; }, 4.0f, [&] {
        for (WheelCollider* wheel : car->AllWheels()) {
            RecordingEmitter* emitter = EmitterOf(*wheel);
            ASSERT_NE(emitter, nullptr);
            const float slip = VehicleParticles::SlipOf(*wheel);
            // The comparison is strict: a slip of exactly 0.35 stays quiet. The volume is passed
            // on either way, so it equals the slip even while nothing is emitted.
            EXPECT_EQ(emitter->emitting, slip > threshold) << wheel->gameObject().name() << " slip " << slip;
            EXPECT_FLOAT_EQ(emitter->volume, slip);
        }
        (EmitterOf(RearLeft())->emitting ? emittingFrames : quietFrames) += 1;
    });
    // Both counts must be above zero, or the loop would have seen just one side of the threshold
    // at this wheel.
    EXPECT_GT(emittingFrames, 0);
    EXPECT_GT(quietFrames, 0);
}

TEST_F(VehicleParticlesTest, TheThresholdComesFromThePartOrThePackageSettings) {
    auto settings = std::make_shared<carkit::VehicleSettings>();
    settings->wheelSlipThreshold = 5.0f;
    carkit::VehicleSettings::SetInstance(settings);
    // The part has no threshold of its own yet, so the 5.0 of the settings is used.
    EXPECT_FLOAT_EQ(particles->SlipThreshold(), 5.0f);
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    bool everEmitted = false;
    RunUntil([] { return false; }, 2.0f, [&] {
        RecordingEmitter* emitter = EmitterOf(RearLeft());
        ASSERT_NE(emitter, nullptr);
        everEmitted |= emitter->emitting;
    });
    EXPECT_FALSE(everEmitted); // no launch slips that much

    // The settings still say 5.0, so reading 0.01 back shows that the part's own value comes
    // first.
    particles->slipThreshold = 0.01f;
    EXPECT_FLOAT_EQ(particles->SlipThreshold(), 0.01f);
}

TEST_F(VehicleParticlesTest, TheParticlesFollowTheGroundUnderTheWheel) {
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    Seconds(0.3f);
    // Kept to compare addresses later: the object must survive the change to sand for the return
    // to asphalt to find it again.
    engine::GameObject* smoke = particles->CurrentParticles(RearLeft());
    ASSERT_NE(smoke, nullptr);
    ASSERT_TRUE(smoke->GetComponent<RecordingEmitter>()->emitting);

    GroundIs("sand");
    Frames(2);
    engine::GameObject* dust = particles->CurrentParticles(RearLeft());
    ASSERT_NE(dust, nullptr);
    EXPECT_NE(dust, smoke);
    EXPECT_EQ(dust->name(), "Dust");
    EXPECT_FALSE(smoke->GetComponent<RecordingEmitter>()->emitting); // the old ground's particles stop

    // Back on asphalt the first particles are used again, not made anew.
    GroundIs("asphalt");
    Frames(1);
    EXPECT_EQ(particles->CurrentParticles(RearLeft()), smoke);
    // One smoke and one dust object. A third child would mean that the return to asphalt had made
    // new particles.
    EXPECT_EQ(RearLeft().transform().childCount(), 2);

    // A ground the map does not name uses the default particles; none when that is empty.
    GroundIs("grass");
    Frames(1);
    EXPECT_EQ(particles->CurrentParticles(RearLeft()), nullptr);
    particles->defaultGroundParticles = "Particles/Dust";
    Frames(1);
    // Grass reaches the dust through the default and sand reached it through the map, yet both
    // give the same object. Reuse therefore goes by template, not by ground name.
    EXPECT_EQ(particles->CurrentParticles(RearLeft()), dust);
}

TEST_F(VehicleParticlesTest, AWheelInTheAirOrASwitchedOffPartEmitsNothing) {
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    Seconds(0.3f);
    RecordingEmitter* emitter = EmitterOf(RearLeft());
    ASSERT_TRUE(emitter && emitter->emitting);

    // No frame runs between this call and the checks, so switching off has to silence the emitters
    // itself. The particle objects stay in place, ready for when the part is enabled again.
    particles->SetEnabled(false);
    for (WheelCollider* wheel : car->AllWheels()) {
        ASSERT_NE(EmitterOf(*wheel), nullptr);
        EXPECT_FALSE(EmitterOf(*wheel)->emitting);
    }
    particles->SetEnabled(true);
    Frames(1);
    ASSERT_TRUE(emitter->emitting);

    car->Teleport({0.0f, 20.0f, 0.0f}, {});
    // Two frames are far too short to fall back from a height of 20, so the wheel is still in the
    // air when it is checked.
    Frames(2);
    EXPECT_FALSE(RearLeft().isGrounded());
    EXPECT_FALSE(emitter->emitting);
}

TEST_F(VehicleParticlesTest, AMissingTemplateIsReportedOnceAndEmitsNothing) {
    particles->groundParticles["asphalt"] = "Particles/Missing";
    Seconds(0.5f);
    EXPECT_EQ(particles->CurrentParticles(RearLeft()), nullptr);
    // Half a second spans many frames, so a count of four also shows that a failed lookup is not
    // reported again on each frame.
    EXPECT_EQ(log.Count("Particles/Missing"), 4); // once per wheel
}

} // namespace
} // namespace carkit_test
