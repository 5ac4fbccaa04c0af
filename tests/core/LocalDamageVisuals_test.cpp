/*
 * Checks how damage turns into cracks on the screen and how these fade. ApplyDamage picks a number
 * of cracks, vibrates once and starts a timed fade for each image, and the tests step the clock
 * and read the images' alpha. Times within a test add up, so each expectation depends on the
 * seconds already run.
 */
#include "core/LocalDamageVisuals.h"

#include "platform/app/Vibration.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Orvanta::LocalDamageVisuals;

class CracksTest : public testing_support::EngineTest {
protected:
    // The vibration count is shared between tests and is reset first. Activation is suspended so
    // that all six images are in the list before the component wakes and hides them.
    CracksTest() {
        device::Vibration::Reset();
        engine->SuspendActivation();
        auto& overlay = engine->CreateObject("DamageOverlay");
        cracks = &overlay.AddComponent<LocalDamageVisuals>();
        for (int i = 0; i < 6; ++i) {
            auto& image = engine::GameObject::Create(i == 5 ? "Image" : "Crack " + std::to_string(i + 1),
                                                     &overlay.transform())
                              .AddComponent<ui::Image>();
            // The images start opaque and tinted, so a test can see both that they are hidden and
            // that the tint survives.
            image.SetColor({0.8f, 0.9f, 1.0f, 1.0f});
            cracks->crackImages.emplace_back(&image);
        }
        engine->ResumeActivation();
        Frames(1);
    }
    float Alpha(int i) const { return cracks->crackImages[static_cast<std::size_t>(i)]->color().a; }
    int Shown() const {
        int n = 0;
        for (int i = 0; i < 6; ++i) n += Alpha(i) > 0.0f;
        return n;
    }
    LocalDamageVisuals* cracks = nullptr;
};

// The count never falls below one, even for negative damage or NaN, and stays at six however large
// the damage is. The pairs 19.99 and 20, 49.9 and 50, and 89.9 and 90 show that a step belongs to
// the higher count.
TEST_F(CracksTest, TheDamageChoosesHowManyCracksShow) {
    struct Case {
        float damage;
        int cracks;
    };
    const std::vector<Case> cases = {{-5, 1}, {0, 1},  {9.99f, 1}, {10, 1}, {19.99f, 1}, {20, 2},  {35, 3},
                                     {49.9f, 3}, {50, 4}, {70, 5}, {89.9f, 5}, {90, 6}, {1000, 6}, {NAN, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(cracks->CrackCount(c.damage), c.cracks);
    }
}

TEST_F(CracksTest, CracksStartHiddenFadeInAndOutOnTheirOwnAndVibrate) {
    EXPECT_TRUE(log.Contains("[LocalDamageVisuals] Initialized. Crack images hidden."));
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(cracks->crackImages[0]->color().r, 0.8f) << "the colour is kept";
    cracks->ApplyDamage(40.0f);
    // One vibration for the hit, not one for each of its three cracks.
    EXPECT_EQ(device::Vibration::count(), 1);
    EXPECT_TRUE(log.Contains("[LocalDamageVisuals] Damage received: 40, cracks to show: 3"));
    EXPECT_TRUE(log.Contains("[LocalDamageVisuals] Showing crack: Crack 3"));
    Seconds(0.35f);
    EXPECT_NEAR(Alpha(0), 1.0f, 1e-4f);
    EXPECT_NEAR(Alpha(2), 1.0f, 1e-4f);
    EXPECT_EQ(Alpha(3), 0.0f);
    // The clock is now at 0.75 s, past the first crack's 0.7 s, while the second stays up longer.
    Seconds(0.4f);  // the first crack: 0.1 in, 0.5 up, 0.1 out
    EXPECT_EQ(Alpha(0), 0.0f);
    EXPECT_NEAR(Alpha(1), 1.0f, 1e-4f);
    Seconds(1.3f);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(CracksTest, ASecondHitCancelsThePendingFadeOut) {
    cracks->ApplyDamage(25.0f);
    Seconds(1.0f);  // crack 2 up until 1.5 s
    cracks->ApplyDamage(25.0f);
    // This is 2 s after the first hit, whose fade-out at 1.5 s would have hidden the crack if it
    // were still pending. The second hit keeps it up until 2.5 s, so it is gone at 3 s.
    Seconds(1.0f);
    EXPECT_NEAR(Alpha(1), 1.0f, 1e-4f) << "held up again by the second hit";
    Seconds(1.0f);
    EXPECT_EQ(Alpha(1), 0.0f);
}

TEST_F(CracksTest, AnImageNamedImageFadesInOnlyPartly) {
    // Damage 95 shows all six cracks, which is needed to reach the image named Image at index 5.
    cracks->ApplyDamage(95.0f);
    Seconds(0.4f);
    EXPECT_NEAR(Alpha(5), LocalDamageVisuals::kFaintAlpha, 1e-4f);
}

TEST_F(CracksTest, FewerImagesThanCracksShowWhatThereIs) {
    // Six cracks are asked for with two images left, so the count has to be limited to the list.
    cracks->crackImages.resize(2);
    cracks->ApplyDamage(95.0f);
    Seconds(0.4f);
    EXPECT_NEAR(Alpha(1), 1.0f, 1e-4f);
}

} // namespace
