#include "vehicle/VHX_PoliceLights.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using render::LensFlare;
using render::Light;

// Frame times that are exact in binary, so the game time never lands a hair off a twentieth.
constexpr float kSixteenth = 1.0f / 16.0f;   // snaps every light to its target (0.0625 × 50 > 1)
constexpr float kSixtyFourth = 1.0f / 64.0f; // moves a light 0.78125 of the way per frame

// A police light bar: one red and one blue light with their flares, siren on.
class PoliceLightsTest : public testing_support::EngineTest {
protected:
    PoliceLightsTest() {
        auto& bar = engine->CreateObject("Police Lights");
        red = &MakeLight(bar, "Red");
        blue = &MakeLight(bar, "Blue");
        red->intensity = blue->intensity = 0.0f;
        lights = &bar.AddComponent<VHX_PoliceLights>();
        lights->redLights = {red};
        lights->blueLights = {blue};
        lights->SetSiren(true);
    }
    static Light& MakeLight(engine::GameObject& bar, const char* name) {
        auto& object = engine::GameObject::Create(name, &bar.transform());
        object.AddComponent<LensFlare>();
        return object.AddComponent<Light>();
    }
    void MakeCamera(engine::Vector3 position) {
        auto& object = engine->CreateObject("Camera");
        object.SetTag(render::Camera::kMainCameraTag);
        object.transform().SetPosition(position);
        object.AddComponent<render::Camera>();
    }

    Light* red = nullptr;
    Light* blue = nullptr;
    VHX_PoliceLights* lights = nullptr;
};

TEST_F(PoliceLightsTest, RedFlashesInEvenSecondsAndBlueInOddOnesOneTwentiethInThree) {
    struct Sample {
        int frame;   // game time frame / 16 s
        float red, blue;
    };
    // k = whole twentieths mod 3, s = whole seconds mod 2.
    const Sample samples[] = {
        {1, 0, 0},   // t 0.0625: k 1
        {2, 0, 0},   // k 2
        {3, 1, 0},   // t 0.1875: k 0 in an even second
        {4, 0, 0},
        {5, 1, 0},
        {10, 1, 0},
        {15, 1, 0},  // t 0.9375
        {16, 0, 0},  // t 1: k 2
        {17, 0, 1},  // t 1.0625: k 0 in an odd second
        {18, 0, 0},
        {22, 0, 1},
        {24, 0, 1},
        {32, 0, 0},  // t 2: k 1
        {34, 1, 0},  // t 2.125: k 0, even again
        {48, 0, 1},  // t 3: 60 twentieths
    };
    int frame = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "frame " << s.frame);
        Frames(s.frame - frame, kSixteenth);
        frame = s.frame;
        EXPECT_FLOAT_EQ(red->intensity, s.red);
        EXPECT_FLOAT_EQ(blue->intensity, s.blue);
    }

    // Over whole seconds each colour is lit five frames of sixteen, and never in the other's second.
    int redLit[2] = {0, 0};
    int blueLit[2] = {0, 0};
    for (int n = frame + 1; n <= frame + 32; ++n) {
        Frames(1, kSixteenth);
        const int second = static_cast<int>(std::floor(n / 16.0)) % 2;
        if (red->intensity > 0.5f) ++redLit[second];
        if (blue->intensity > 0.5f) ++blueLit[second];
    }
    EXPECT_EQ(redLit[0], 5);
    EXPECT_EQ(redLit[1], 0);
    EXPECT_EQ(blueLit[0], 0);
    EXPECT_EQ(blueLit[1], 5);
}

TEST_F(PoliceLightsTest, LightsMoveTowardTheirTargetWithFrameTimeAndBlueWaitsWhileRedIsLit) {
    blue->intensity = 0.5f;
    Frames(1, kSixtyFourth); // t 1/64: k 0 in an even second
    EXPECT_FLOAT_EQ(red->intensity, 0.78125f);
    EXPECT_FLOAT_EQ(blue->intensity, 0.5f);
    Frames(1, kSixtyFourth);
    EXPECT_FLOAT_EQ(red->intensity, 0.78125f + 0.21875f * 0.78125f);
    EXPECT_FLOAT_EQ(blue->intensity, 0.5f);
    Frames(1, kSixtyFourth); // t 3/64: still k 0
    EXPECT_FLOAT_EQ(blue->intensity, 0.5f);
    Frames(1, kSixtyFourth); // t 4/64: 1.25 twentieths, k 1: both go toward 0
    EXPECT_LT(red->intensity, 0.25f);
    EXPECT_FLOAT_EQ(blue->intensity, 0.5f * 0.21875f);
}

TEST_F(PoliceLightsTest, WithTheSirenOffEveryLightFades) {
    red->intensity = blue->intensity = 1.0f;
    lights->SetSiren(false);
    Frames(1, kSixtyFourth);
    EXPECT_FLOAT_EQ(red->intensity, 0.21875f);
    EXPECT_FLOAT_EQ(blue->intensity, 0.21875f);
    Frames(20, kSixteenth);
    EXPECT_EQ(red->intensity, 0.0f);
    EXPECT_EQ(blue->intensity, 0.0f);
}

TEST_F(PoliceLightsTest, FlaresFollowTheirLightAndTheCameraDistance) {
    MakeCamera({0.0f, 0.0f, 4.0f});
    Frames(3, kSixteenth); // red lit
    ASSERT_EQ(lights->redLightsLensflares().size(), 1u);
    LensFlare* redFlare = lights->redLightsLensflares()[0].Get();
    LensFlare* blueFlare = lights->blueLightsLensflares()[0].Get();
    ASSERT_NE(redFlare, nullptr);
    ASSERT_NE(blueFlare, nullptr);
    EXPECT_FLOAT_EQ(redFlare->intensity, 8.0f / 4.0f / 3.0f); // brightness × light 1
    EXPECT_FLOAT_EQ(blueFlare->intensity, 0.0f);
    EXPECT_FALSE(redFlare->attenuationByLightShape);

    lights->flareBrightness = 3.0f;
    Frames(2, kSixteenth); // t 0.3125: red lit again
    EXPECT_FLOAT_EQ(redFlare->intensity, 2.0f);

    // A camera on the lights gives a bright but finite flare.
    render::Camera::main()->transform().SetPosition({});
    Frames(5, kSixteenth); // t 0.625: red lit
    EXPECT_TRUE(std::isfinite(redFlare->intensity));
    EXPECT_GT(redFlare->intensity, 100.0f);

    // Without a main camera the flares keep their last intensity.
    const float last = redFlare->intensity;
    engine::Engine::DestroyImmediate(&render::Camera::main()->gameObject());
    Frames(1, kSixteenth);
    EXPECT_FLOAT_EQ(redFlare->intensity, last);
}

TEST_F(PoliceLightsTest, MissingLightsAndLightsWithoutAFlareAreSkipped) {
    MakeCamera({0.0f, 0.0f, 8.0f});
    auto& bare = engine->CreateObject("Bare").AddComponent<Light>();
    bare.intensity = 0.0f;
    lights->redLights = {red, nullptr, &bare};
    Frames(3, kSixteenth);
    const auto& flares = lights->redLightsLensflares();
    ASSERT_EQ(flares.size(), 3u);
    EXPECT_TRUE(flares[0]);
    EXPECT_FALSE(flares[1]);
    EXPECT_FALSE(flares[2]);
    EXPECT_FLOAT_EQ(bare.intensity, 1.0f);

    engine::Engine::DestroyImmediate(&red->gameObject());
    Frames(2, kSixteenth);
    EXPECT_FLOAT_EQ(bare.intensity, 1.0f); // t 0.3125: lit
}

} // namespace
