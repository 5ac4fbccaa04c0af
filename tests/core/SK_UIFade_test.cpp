/*
 * Checks a component that raises a CanvasGroup's alpha from 0 to 1 after its object is shown. The
 * fixture builds the panel inactive, so each test starts the fade itself with SetActive(true),
 * then steps frames and reads the alpha from the group.
 */
#include "core/SK_UIFade.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class SK_UIFadeTest : public testing_support::EngineTest {
protected:
    SK_UIFadeTest() {
        object = &engine::GameObject::Create("Panel");
        object->SetActive(false);
        group = &object->AddComponent<ui::CanvasGroup>();
        object->AddComponent<SK_UIFade>();
        Frames(1); // a frame time of 1/60 s for the first step
    }
    // The time scale is static and outlives a test; left at 0.5 it would slow the fades of the
    // tests that follow.
    ~SK_UIFadeTest() override { engine::Time::SetTimeScale(1.0f); }

    engine::GameObject* object = nullptr;
    ui::CanvasGroup* group = nullptr;
};

constexpr float kFirstStep = 5.0f / 60.0f; // 0 + (1 - 0) × 5 × dt

TEST_F(SK_UIFadeTest, FadesInOverOneSecondEachTimeTheObjectIsShown) {
    object->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha(), kFirstStep) << "the first step runs in the frame it is shown";
    Frames(1);
    // Each step covers 1/12 of what is left: 1/12 + 11/12 × 1/12 = 23/144, about 0.16.
    EXPECT_FLOAT_EQ(group->alpha(), kFirstStep + (1.0f - kFirstStep) * kFirstStep);
    Seconds(0.5f);
    EXPECT_GT(group->alpha(), 0.9f);
    EXPECT_LT(group->alpha(), 1.0f);
    Seconds(0.5f);
    // Easing alone would still be near 0.995 after some sixty steps, so an exact 1 shows that the
    // end value is set outright.
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(SK_UIFadeTest, HidingMidwayKeepsTheAlphaAndShowingAgainStartsFromZero) {
    object->SetActive(true);
    Seconds(0.3f);
    const float midway = group->alpha();
    object->SetActive(false);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(group->alpha(), midway);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha(), kFirstStep);
}

TEST_F(SK_UIFadeTest, TheTimerRunsOnScaledTime) {
    engine::Time::SetTimeScale(0.5f);
    object->SetActive(true);
    Seconds(1.5f);
    EXPECT_LT(group->alpha(), 1.0f) << "half the game time has passed";
    // 1.5 s at half speed is 0.75 s of fade; 0.6 s more makes 1.05 s, just past the end.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(SK_UIFadeTest, AFadeGivenAnotherObjectsGroupFadesThatGroup) {
    auto& label = engine::GameObject::Create("Label");
    label.SetActive(false);
    auto& fade = label.AddComponent<SK_UIFade>();
    fade.canvasGroup = group; // the panel's, set in the scene
    // Continuing from 0.6 would give about 0.63 after one step, well apart from the 0.083 of a
    // fresh start.
    group->SetAlpha(0.6f);
    label.SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha(), kFirstStep) << "starts again from 0";
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(label.GetComponent<ui::CanvasGroup>(), nullptr) << "none was added to its own object";
}

} // namespace
