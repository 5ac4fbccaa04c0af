/*
 * Tests how a car's level of detail follows the distance to the main camera and which parts each
 * level switches. The level function is checked alone at its distance borders first. The fixture
 * then builds a car with lights, particles, sound, damage and the level part, moves the camera and
 * runs a frame, since the level is worked out anew in a frame step. Later tests cover what
 * overrides or resets that choice: forced levels, a missing camera, enabling and disabling, and
 * levels out of range.
 */
#include "vehicle/VHX_Lod.h"

#include "platform/audio/AudioSource.h"
#include "platform/carkit/DamageReceiver.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleParticles.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"

#include <gtest/gtest.h>

namespace {

using carkit::CarController;

// The car's damage part as the level of detail sees it.
class StubDamage final : public carkit::DamageReceiver {
public:
    // Empty because the tests look only at whether the part is enabled.
    void OnCollision(const engine::Collision&) override {}
    void RequestRepair() override {}
};

TEST(VHX_LodLevels, DistanceBordersScaleWithTheFactor) {
    struct Case {
        float factor;
        float border0, border1, border2; // m: 50 F, 60 F, 75 F
    };
    // The scale F rises from 0.5 at factor 0.1 to 1.5 at factor 1, so it is 0.5 + (factor - 0.1) /
    // 0.9. For 0.8 that gives about 1.278, which puts the first border at 63.9 m and the last at
    // 95.8 m.
    const float f08 = 0.5f + 0.7f / 0.9f;
    const Case cases[] = {
        {0.1f, 25.0f, 30.0f, 37.5f},
        {-3.0f, 25.0f, 30.0f, 37.5f}, // F never below 0.5
        {0.8f, 50.0f * f08, 60.0f * f08, 75.0f * f08},
        {1.0f, 75.0f, 90.0f, 112.5f},
        {4.0f, 75.0f, 90.0f, 112.5f}, // nor above 1.5
    };
    // One millimetre to each side of a border, so the checks do not hang on float rounding at the
    // border itself.
    constexpr float e = 1e-3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        EXPECT_EQ(VHX_Lod::LevelFor(0.0f, c.factor), 0);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border0 - e, c.factor), 0);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border0 + e, c.factor), 1);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border1 - e, c.factor), 1);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border1 + e, c.factor), 2);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border2 - e, c.factor), 2);
        EXPECT_EQ(VHX_Lod::LevelFor(c.border2 + e, c.factor), 3);
        EXPECT_EQ(VHX_Lod::LevelFor(10000.0f, c.factor), 3);
    }
    EXPECT_NEAR(50.0f * f08, 63.9f, 0.05f);
    EXPECT_NEAR(75.0f * f08, 95.8f, 0.05f);
    // Exactly on a border is the farther level.
    EXPECT_EQ(VHX_Lod::LevelFor(75.0f, 1.0f), 1);
}

// A real car with its lights and particles parts and the level of detail on direct children of
// its root, seen by the scene manager's main camera.
class LodTest : public carkit_test::CarTest {
protected:
    LodTest() {
        car = &MakeCar();
        lights = &engine::GameObject::Create("Lights", &car->transform()).AddComponent<carkit::VehicleLights>();
        particles = &engine::GameObject::Create("Particles", &car->transform()).AddComponent<carkit::VehicleParticles>();
        sound = &engine::GameObject::Create("Engine Sound", &car->transform()).AddComponent<audio::AudioSource>();
        damage = &engine::GameObject::Create("Damage", &car->transform()).AddComponent<StubDamage>();
        lod = &engine::GameObject::Create("LOD", &car->transform()).AddComponent<VHX_Lod>();
        lod->lodFactor = 1.0f; // borders 75, 90 and 112.5 m
        camera = &engine->CreateObject("Main Camera");
        carkit::VehicleSceneManager::GetOrCreate().SetMainCamera(camera);
    }
    // The distance is laid off from where the car is now, and the frame lets the level part react.
    // Without that frame the old level would still stand.
    void CameraAt(float metres) {
        camera->transform().SetPosition(car->transform().position() + engine::Vector3{0.0f, 0.0f, metres});
        Frames(1);
    }
    // What a level leaves on: everything at 0; only the sound at 1; nothing at 2 and 3.
    void ExpectLevelParts(int level) const {
        const bool near = level == 0;
        EXPECT_EQ(lights->enabled(), near);
        EXPECT_EQ(particles->enabled(), near);
        EXPECT_EQ(damage->enabled(), near);
        EXPECT_EQ(sound->enabled(), level <= 1);
        // Wheels are judged by two flags of their own, not by being enabled; both follow level 0
        // like the lights.
        for (carkit::WheelCollider* wheel : car->AllWheels()) {
            EXPECT_EQ(wheel->alignWheelModel, near);
            EXPECT_EQ(wheel->drawSkidmarks, near);
        }
    }
    // Not the opposite of PartsOff: with just one of the two parts on, both are false. Checking
    // the pair therefore catches a half-done switch.
    bool PartsOn() const { return lights->enabled() && particles->enabled(); }
    bool PartsOff() const { return !lights->enabled() && !particles->enabled(); }

    CarController* car = nullptr;
    carkit::VehicleLights* lights = nullptr;
    carkit::VehicleParticles* particles = nullptr;
    VHX_Lod* lod = nullptr;
    audio::AudioSource* sound = nullptr;
    StubDamage* damage = nullptr;
    engine::GameObject* camera = nullptr;
};

TEST_F(LodTest, EachLevelSwitchesTheWheelsLightsSoundDamageAndParticles) {
    // The distances go out through all four levels and then come back, so parts have to be
    // switched on again as well as off. The parts are compared with the level the car reports; the
    // next test pins the level itself.
    for (const float metres : {10.0f, 80.0f, 100.0f, 200.0f, 74.0f, 85.0f, 20.0f}) {
        SCOPED_TRACE(testing::Message() << metres << " m");
        CameraAt(metres);
        ExpectLevelParts(lod->currentLODLevel);
    }
    CameraAt(80.0f);
    ASSERT_EQ(lod->currentLODLevel, 1);
    // No frame runs after this, because at 80 m a frame would choose level 1 again.
    lod->Reload(); // what enabling and disabling do
    ExpectLevelParts(0);
}

TEST_F(LodTest, TheCameraDistanceSwitchesTheCarsCostlyParts) {
    struct Step {
        float metres;
        int level;
        bool on;
    };
    // With borders at 75, 90 and 112.5 m, 74 m is just inside level 0. The steps from 200 to 74 m
    // and from 74 to 150 m skip the levels between.
    const Step steps[] = {{10.0f, 0, true},   {80.0f, 1, false}, {100.0f, 2, false}, {200.0f, 3, false},
                          {74.0f, 0, true},   {150.0f, 3, false}, {20.0f, 0, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.metres << " m");
        CameraAt(s.metres);
        EXPECT_EQ(lod->currentLODLevel, s.level);
        EXPECT_EQ(PartsOn(), s.on);
        EXPECT_EQ(PartsOff(), !s.on);
    }
}

TEST_F(LodTest, ForcedLevelsWinOverTheDistanceAndTheFirstWinsOverTheLatest) {
    CameraAt(10.0f);
    lod->forceToLatestLevel = true;
    Frames(1);
    EXPECT_EQ(lod->currentLODLevel, 2); // the latest forced level is 2, not 3
    EXPECT_TRUE(PartsOff());
    lod->forceToFirstLevel = true;
    // Both flags are set now. The distance alone would give 3 and the latest level 2, so 0 can
    // come only from the first-level flag.
    CameraAt(500.0f);
    EXPECT_EQ(lod->currentLODLevel, 0);
    EXPECT_TRUE(PartsOn());
}

TEST_F(LodTest, WithoutAMainCameraTheCarStaysNear) {
    CameraAt(500.0f);
    EXPECT_TRUE(PartsOff());
    // The camera is removed while the parts are off, so the next frame has to bring them back and
    // not merely leave them alone.
    carkit::VehicleSceneManager::GetOrCreate().SetMainCamera(nullptr);
    Frames(1);
    EXPECT_EQ(lod->currentLODLevel, 0);
    EXPECT_TRUE(PartsOn());
}

TEST_F(LodTest, EnablingOrDisablingGoesBackToLevelZeroWithEverythingOn) {
    CameraAt(500.0f);
    ASSERT_EQ(lod->currentLODLevel, 3);
    // The reset happens in the call itself, before any frame. The three frames that follow at 500
    // m would switch the parts off again if the disabled part still ran.
    lod->SetEnabled(false);
    EXPECT_EQ(lod->currentLODLevel, 0);
    EXPECT_TRUE(PartsOn());
    Frames(3);
    EXPECT_TRUE(PartsOn()); // a disabled level of detail leaves the parts alone
    lod->SetEnabled(true);
    // Enabling leaves the parts on as well; the distance counts again from the next frame, which
    // returns to level 3.
    EXPECT_TRUE(PartsOn());
    Frames(1);
    EXPECT_EQ(lod->currentLODLevel, 3);
    EXPECT_TRUE(PartsOff());
}

TEST_F(LodTest, LevelsOutsideZeroToThreeSwitchNothing) {
    CameraAt(500.0f);
    lod->Apply(7);
    // Were -1 treated as level 0, the parts would come on here.
    lod->Apply(-1);
    EXPECT_TRUE(PartsOff());
    // A valid level acts at once without a frame, which shows that the two calls above were
    // ignored and not just waiting.
    lod->Apply(0);
    EXPECT_TRUE(PartsOn());
}

} // namespace
