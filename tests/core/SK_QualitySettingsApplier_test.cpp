/*
 * Checks that stored player options reach the camera, the listener, post-processing, shadows, the
 * chase camera, music and voice. Tests write preferences and then either add the applier, which
 * applies them when it starts, or raise the options event, which makes an enabled applier read
 * them again. Music and voice volumes are caught by replaced seams, so no real mixer is needed.
 * Quality, volume and seams are static state that the fixture sets up anew.
 */
#include "core/SK_QualitySettingsApplier.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_OptionsManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "tests/core/AssetFolder.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A camera rig as the scenes build it: the main camera with its render data, a post-processing
// volume below it and the applier on it.
class QualityApplierTest : public shell_tests::ShellTest {
protected:
    QualityApplierTest() {
        render::QualitySettings::Reset();
        audio::AudioListener::SetVolume(1.0f);
        rig.SetTag(render::Camera::kMainCameraTag);
        // The seams are static and these functions capture the fixture, so the destructor has to
        // clear them before the captured members are gone.
        SK_QualitySettingsApplier::seams.setMusicVolume = [this](float v) { music = v; };
        SK_QualitySettingsApplier::seams.setVoiceVolume = [this](float v) { voice = v; };
    }
    ~QualityApplierTest() override { SK_QualitySettingsApplier::seams = {}; }

    SK_QualitySettingsApplier& AddApplier() {
        auto& applier = rig.AddComponent<SK_QualitySettingsApplier>();
        // The options are applied when the component starts, which takes a frame after it is
        // added.
        Frames(1);
        return applier;
    }

    core_testing::AssetFolder assets;
    // The members below are built from this reference in order of declaration, so it has to stay
    // above them.
    engine::GameObject& rig = engine::GameObject::Create("Camera Rig");
    render::Camera& camera = rig.AddComponent<render::Camera>();
    render::CameraRenderData& data = rig.AddComponent<render::CameraRenderData>();
    render::PostProcessVolume& volume =
        engine::GameObject::Create("Volume", &rig.transform()).AddComponent<render::PostProcessVolume>();
    std::optional<float> music, voice;
};

TEST_F(QualityApplierTest, StartingAppliesEveryStoredOptionOrItsDefault) {
    struct Case {
        const char* name;
        int drawDistance; // -1: none stored
        float master, music;
        int pp, shadows;  // -1: none stored
        float farClip;
        bool ppOn, shadowsOn;
    } cases[] = {
        {"defaults", -1, -1.0f, -1.0f, -1, -1, 350.0f, false, false},
        {"stored", 800, 0.25f, 0.5f, 1, 1, 800.0f, true, true},
        {"a draw distance of 0 keeps a metre past the near clip", 0, 0.0f, 0.0f, 0, 0, 1.3f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs::Prefs::DeleteAll();
        if (c.drawDistance >= 0) prefs::Prefs::SetInt("DrawDistance", c.drawDistance);
        if (c.master >= 0) prefs::Prefs::SetFloat("MasterVolume", c.master);
        if (c.music >= 0) prefs::Prefs::SetFloat("MusicVolume", c.music);
        if (c.pp >= 0) prefs::Prefs::SetInt("PP", c.pp);
        if (c.shadows >= 0) prefs::Prefs::SetInt("Shadows", c.shadows);
        // Post-processing and shadows start out opposite to what is expected, so a case cannot
        // pass because nothing was written.
        volume.SetEnabled(!c.ppOn);
        data.renderShadows = !c.shadowsOn;
        SK_QualitySettingsApplier& applier = AddApplier();
        // For a stored distance of 0 the far plane is held a metre beyond the near one, 0.3 + 1 =
        // 1.3, so the view keeps some depth.
        EXPECT_NEAR(camera.farClipPlane, c.farClip, 1e-4f);
        EXPECT_FLOAT_EQ(audio::AudioListener::volume(), c.master >= 0 ? c.master : 1.0f);
        ASSERT_TRUE(music.has_value());
        EXPECT_FLOAT_EQ(*music, c.music >= 0 ? c.music : 1.0f);
        EXPECT_EQ(volume.enabled(), c.ppOn);
        EXPECT_EQ(data.renderShadows, c.shadowsOn);
        EXPECT_FALSE(voice.has_value()) << "no race, no voice";
        // Removed at once so that the next case has a single applier, which starts afresh with its
        // own preferences.
        engine::Engine::DestroyImmediate(&applier);
    }
}

TEST_F(QualityApplierTest, EveryOptionChangeIsAppliedAgainWhileItIsEnabled) {
    SK_QualitySettingsApplier& applier = AddApplier();
    prefs::Prefs::SetInt("DrawDistance", 120);
    SK_OptionsManager::OnOptionsChanged.Raise();
    EXPECT_FLOAT_EQ(camera.farClipPlane, 120.0f);

    applier.SetEnabled(false);
    prefs::Prefs::SetInt("DrawDistance", 600);
    // A disabled applier ignores the event: the far plane stays at 120 although 600 is stored.
    SK_OptionsManager::OnOptionsChanged.Raise();
    EXPECT_FLOAT_EQ(camera.farClipPlane, 120.0f);

    applier.SetEnabled(true);
    SK_OptionsManager::OnOptionsChanged.Raise();
    EXPECT_FLOAT_EQ(camera.farClipPlane, 600.0f);
}

TEST_F(QualityApplierTest, TheChaseCameraOnTheRigTakesTheCameraSwitches) {
    auto& chase = rig.AddComponent<carkit::VehicleCamera>();
    struct Case {
        int offset, lookBack; // -1: none stored
        bool dynamic, reverse;
    } cases[] = {{-1, -1, false, true}, {1, 0, true, false}, {0, 1, false, true}};
    // With nothing stored the offset is off and looking back is on, which is why the first and
    // last cases expect the same. The switches are set the wrong way round first, so they must be
    // written.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.lookBack);
        prefs::Prefs::DeleteAll();
        if (c.offset >= 0) prefs::Prefs::SetInt("CameraOffset", c.offset);
        if (c.lookBack >= 0) prefs::Prefs::SetInt("CameraLookBack", c.lookBack);
        chase.dynamicThirdPerson = !c.dynamic;
        chase.autoReverse = !c.reverse;
        SK_QualitySettingsApplier& applier = AddApplier();
        EXPECT_EQ(chase.dynamicThirdPerson, c.dynamic);
        EXPECT_EQ(chase.autoReverse, c.reverse);
        engine::Engine::DestroyImmediate(&applier);
    }
}

TEST_F(QualityApplierTest, VoiceVolumeReachesTheSpeakersOnlyDuringARace) {
    prefs::Prefs::SetFloat("PhotonVoiceChat", 0.4f);
    AddApplier();
    EXPECT_FALSE(voice.has_value());
    // The manager stands for a running race. It appears after the applier has started, so the
    // voice volume arrives with the next option change.
    engine::GameObject::Create("Gameplay Manager").AddComponent<SK_GameplayManager>();
    SK_OptionsManager::OnOptionsChanged.Raise();
    ASSERT_TRUE(voice.has_value());
    EXPECT_FLOAT_EQ(*voice, 0.4f);
}

TEST_F(QualityApplierTest, TheQualityLevelChosenInAnEarlierRunIsPutBackAtStart) {
    prefs::Prefs::SetInt("QualityLevel", 0);
    AddApplier();
    EXPECT_EQ(render::QualitySettings::GetQualityLevel(), 0);
    // Set once: a second rig finds it in effect already.
    const int switched = render::QualitySettings::expensiveChanges();
    engine::GameObject::Create("Second Rig").AddComponent<SK_QualitySettingsApplier>();
    Frames(1);
    EXPECT_EQ(render::QualitySettings::expensiveChanges(), switched);
}

} // namespace
