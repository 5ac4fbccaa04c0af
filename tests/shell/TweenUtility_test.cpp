/*
 * Runs the fade and jump tweens on one widget and samples alpha, position and scale at chosen
 * times. Checks fall at the start, midway and after the end, so that initial values, progress and
 * completion callbacks are each seen.
 */
#include "shell/TweenUtility.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Orvanta::TweenUtility;

class TweenUtilityTest : public testing_support::EngineTest {
protected:
    // Must stay declared before image and group, because members initialise in this order and both
    // add components to it.
    engine::GameObject& object = engine->CreateObject("Widget");
    ui::Image& image = object.AddComponent<ui::Image>();
    ui::CanvasGroup& group = object.AddComponent<ui::CanvasGroup>();
};

TEST_F(TweenUtilityTest, FadeInStartsHiddenEndsOpaqueAndCallsBackOnce) {
    // A visible start shows that FadeIn sets alpha to 0 at once and does not continue from the
    // current value.
    image.SetAlpha(0.7f);
    int calls = 0;
    TweenUtility::FadeIn(image, 0.5f, [&] { ++calls; });
    EXPECT_FLOAT_EQ(image.color().a, 0.0f);
    Seconds(0.25f);
    EXPECT_GT(image.color().a, 0.0f);
    EXPECT_LT(image.color().a, 1.0f);
    EXPECT_EQ(calls, 0);
    // Runs well past the end, so a callback fired twice would show in the count.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(image.color().a, 1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenUtilityTest, FadesOfGraphicsAndCanvasGroupsReachTheirEnd) {
    int calls = 0;
    TweenUtility::FadeOut(image, 0.2f, [&] { ++calls; });
    TweenUtility::FadeIn(group, 0.2f);
    EXPECT_FLOAT_EQ(image.color().a, 1.0f);
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(image.color().a, 0.0f);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_EQ(calls, 1);

    TweenUtility::FadeOut(group, 0.2f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
}

TEST_F(TweenUtilityTest, FadeInOutLoopKeepsCycling) {
    image.SetAlpha(0.0f);
    TweenUtility::FadeInOutLoop(image, 0.5f, 0.5f);
    // Cycle of 2 s: fade in 0..0.5, hold to 1.0, fade out to 1.5, hold to 2.0; checked in the second cycle.
    Seconds(2.0f + 0.75f);
    // 2.75 s is 0.75 s into the second cycle, in the opaque hold; one second more gives 1.75, in
    // the hidden hold. Sampling inside the holds tolerates frame rounding.
    EXPECT_FLOAT_EQ(image.color().a, 1.0f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(image.color().a, 0.0f);
}

TEST_F(TweenUtilityTest, JumpArcsUpLandsOnTargetAndHandsBackTheObject) {
    engine::GameObject* landed = nullptr;
    const engine::Vector3 target{4.0f, 0.0f, 0.0f};
    TweenUtility::JumpRotateAndScale(object.transform(), target, 2.0f, 1, 1.0f, {1.5f, 1.5f, 1.5f}, true,
                                     [&](engine::GameObject& o) { landed = &o; });
    // One jump of height 2 over one second peaks at half time.
    Seconds(0.5f);
    EXPECT_NEAR(object.transform().position().y, 2.0f, 0.1f);  // top of the one arc
    // 1.1 s in total, just past the landing, so the callback has run.
    Seconds(0.6f);
    EXPECT_EQ(landed, &object);
    const auto p = object.transform().position();
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_GT(object.transform().localScale().x, 1.0f);  // the endless scale has begun
    engine::Engine::Destroy(&object);
    Frames(5);  // the endless tweens stop with their object
}

} // namespace
