/*
 * Checks how the chase camera's rotation damping reacts to a sliding car, how boost drives the
 * post-processing effects, and how collision impulses add up to damage. The fixture builds one
 * kinematic car and a camera object, and each test then alternates between changing an input and
 * running frames of 0.04 s. The expected damping values are successive steps of one easing, so
 * each depends on the frames before it. The boost and collision tests add their own component to
 * the same scene and feed it through the car's input provider or the static collision event.
 */
#include "core/CameraController.h"
#include "core/LocalEffectsActivator.h"
#include "core/VehicleHealthController.h"

#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

#include <cmath>

namespace {

using engine::Vector3;

// The player's car at the origin and the chase camera with the damping beside it, at 25 frames a second.
class CameraDampingTest : public testing_support::EngineTest {
protected:
    // The scene manager has to exist before Instance() is used to register the car. The car is
    // kinematic so that physics does not turn or drop it between frames, and the closing frame
    // lets the new components start before a test reads them.
    CameraDampingTest() {
        engine->CreateObject("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
        auto& root = engine->CreateObject("Car");
        car = &carkit::CarBuilder::Build(root, {});
        car->GetComponent<physics::Rigidbody>()->SetIsKinematic(true);
        carkit::VehicleSceneManager::Instance()->RegisterPlayerVehicle(*car);
        auto& cameraObject = engine->CreateObject("Vehicle Camera");
        camera = &cameraObject.AddComponent<carkit::VehicleCamera>();
        damping = &cameraObject.AddComponent<Orvanta::CameraController>();
        Frame();
    }
    void Frame() { Frames(1, 0.04f); }
    // The car turned `degrees` off the camera's heading, kept there through the camera's own follow.
    void Slide(float degrees) {
        // The heading is measured afresh on each call because the camera may have turned since the
        // last frame. atan2(x, z) gives zero for +z, and 57.29578 turns radians into degrees.
        const float heading = std::atan2(camera->transform().forward().x, camera->transform().forward().z) * 57.29578f;
        car->transform().SetRotation(engine::Quaternion::Euler(0.0f, heading + degrees, 0.0f));
    }
    carkit::CarController* car = nullptr;
    carkit::VehicleCamera* camera = nullptr;
    Orvanta::CameraController* damping = nullptr;
};

TEST_F(CameraDampingTest, ASlideFarOffTheCamerasHeadingEasesTheDampingTowardsAHalf) {
    EXPECT_EQ(camera->rotationDamping, 0.0f);
    Slide(46.0f);
    Frame();
    EXPECT_NEAR(damping->_targetDamping, 0.5f, 1e-6f);
    EXPECT_NEAR(camera->rotationDamping, 0.1f, 1e-5f) << "a fifth of the way in one frame at 25 fps";
    Slide(46.0f);
    Frame();
    EXPECT_NEAR(camera->rotationDamping, 0.18f, 1e-5f);
    Slide(44.0f);
    Frame();
    EXPECT_EQ(damping->_targetDamping, 0.0f);
    EXPECT_NEAR(camera->rotationDamping, 0.144f, 1e-5f);
    EXPECT_EQ(camera->tiltMultiplier, 0.0f);
}

TEST(CameraAngleTest, TheAngleIsTakenFromAbove) {
    EXPECT_NEAR(Orvanta::CameraController::FlatAngle({0, 0, 1}, {1, 5, 0}), 90.0f, 1e-3f);
    // Without its height this vector has no length, so the result must be a plain 0 and not the 90
    // degrees between the two vectors in space.
    EXPECT_EQ(Orvanta::CameraController::FlatAngle({0, 1, 0}, {1, 0, 0}), 0.0f) << "straight up has no heading";
}

struct Boost final : carkit::VehicleInputProvider {
    float boost = 0.0f;
    carkit::VehicleInputs ReadInputs() override {
        carkit::VehicleInputs in;
        in.boostInput = boost;
        return in;
    }
};

// Both overrides start at 0.3, a value neither state produces, so the first frame shows that the
// effects are written even without boost. Three frames, 0.12 s, must be enough to reach the end
// value exactly in either direction.
TEST_F(CameraDampingTest, HoldingTheBoostBlursAndBendsTheView) {
    auto& volumeObject = engine->CreateObject("Post Processing");
    auto& volume = volumeObject.AddComponent<render::PostProcessVolume>();
    volume.profile.motionBlur = render::PostProcessOverride{0.3f};
    volume.profile.lensDistortion = render::PostProcessOverride{0.3f};
    auto& effects = volumeObject.AddComponent<Orvanta::LocalEffectsActivator>();
    effects.postProcessingVolume = &volume;
    // The test keeps its own handle to the provider, so it can change the boost while the car is
    // reading from it.
    auto boost = std::make_shared<Boost>();
    car->inputProvider = boost;
    Frame();
    EXPECT_EQ(volume.profile.motionBlur->intensity, 0.0f);
    boost->boost = 1.0f;
    Frames(3, 0.04f);
    EXPECT_EQ(volume.profile.motionBlur->intensity, 1.0f);
    EXPECT_EQ(volume.profile.lensDistortion->intensity, -0.5f);
    boost->boost = 0.0f;
    Frames(3, 0.04f);
    EXPECT_EQ(volume.profile.lensDistortion->intensity, 0.0f);
}

TEST_F(CameraDampingTest, WithoutAVolumeTheEffectsSayWhy) {
    engine->CreateObject("Effects").AddComponent<Orvanta::LocalEffectsActivator>();
    Frame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No post-processing volume assigned!"));
}

// Damage follows the size of the impulse whatever its direction, at 7500 per unit: 15000 gives 2,
// 3750 gives 0.5, together 2.5.
TEST_F(CameraDampingTest, TheCollisionLogSumsEveryCarsImpulses) {
    auto& health = engine->CreateObject("Collision Log").AddComponent<Orvanta::VehicleHealthController>();
    Frame();
    engine::Collision hit;
    hit.impulse = {0.0f, 0.0f, 15000.0f};
    carkit::CarController::OnCarCollision.Raise(*car, hit);
    hit.impulse = {3750.0f, 0.0f, 0.0f};
    carkit::CarController::OnCarCollision.Raise(*car, hit);
    EXPECT_FLOAT_EQ(health.totalDamage, 2.5f);
    EXPECT_TRUE(log.Contains("Damage Amount: 0.5"));
    EXPECT_TRUE(log.Contains("Total Damage Amount: 2.5"));
    // The collision event is static and outlives the component, so the component has to
    // unsubscribe when it is destroyed, or the next raise would call into a dead object.
    engine::Engine::DestroyImmediate(&health.gameObject());
    carkit::CarController::OnCarCollision.Raise(*car, hit);  // no longer heard
}

} // namespace
