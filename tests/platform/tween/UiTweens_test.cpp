/*
 * Starts tweens on UI components, lets game time pass with Seconds, then reads the components
 * back. A check part-way through a fade or move allows a small tolerance, while end values are
 * compared exactly, since a finished tween must land on its target. The later tests cover what
 * ends a tween early: a kill, or the destruction of its component. In both cases the completion
 * callback must stay silent.
 */
#include "platform/tween/UiTweens.h"

#include "platform/engine/Engine.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector2;
using tween::Ease;
using tween::UiTweens;

class UiTweensTest : public testing_support::EngineTest {};

TEST_F(UiTweensTest, FadesTheAlphaOfTextsImagesAndGroups) {
    auto& object = engine->CreateObject("Widget");
    auto& text = object.AddComponent<ui::Text>();
    auto& image = engine->CreateObject("Image").AddComponent<ui::Image>();
    auto& group = engine->CreateObject("Group").AddComponent<ui::CanvasGroup>();
    // Red is set as well, so a fade that wrote the whole colour instead of the alpha would show up
    // in the check on r.
    text.SetColor({1, 0, 0, 0});
    image.SetAlpha(1.0f);
    UiTweens::Fade(text, 1.0f, 0.5f).SetEase(Ease::Linear);
    UiTweens::Fade(image, 0.0f, 0.5f).SetEase(Ease::Linear);
    UiTweens::Fade(group, 0.0f, 0.5f).SetEase(Ease::OutBack);  // the group clamps what overshoots
    Seconds(0.25f);
    EXPECT_NEAR(text.color().a, 0.5f, 0.02f);
    EXPECT_EQ(text.color().r, 1.0f);  // only the alpha changes
    EXPECT_NEAR(image.color().a, 0.5f, 0.02f);
    EXPECT_GE(group.alpha(), 0.0f);
    // The total is now 0.55 s, past the 0.5 s duration, so the exact end values are due.
    Seconds(0.3f);
    EXPECT_EQ(text.color().a, 1.0f);
    EXPECT_EQ(image.color().a, 0.0f);
    EXPECT_EQ(group.alpha(), 0.0f);
}

TEST_F(UiTweensTest, MovesTheAnchoredPosition) {
    auto& rect = engine->CreateObject("Toast").AddComponent<ui::RectTransform>();
    rect.SetAnchoredPosition({0, -200});
    bool done = false;
    UiTweens::AnchorPos(rect, {0, 0}, 0.5f).SetEase(Ease::OutQuad).OnComplete([&] { done = true; });
    Seconds(0.25f);
    // Out-quad at half time gives 1 - (1 - 0.5)² = 0.75, and -200 + 0.75 * 200 = -50.
    EXPECT_NEAR(rect.anchoredPosition().y, -50.0f, 3.0f);  // out-quad: three quarters of the way at half time
    Seconds(0.3f);
    EXPECT_TRUE(done);
    EXPECT_EQ(rect.anchoredPosition(), Vector2::zero());
}

TEST_F(UiTweensTest, ToastSequenceFadesInStaysAndFadesOut) {
    // In, wait, out; the text's object is hidden at the end.
    auto& object = engine->CreateObject("Message");
    auto& text = object.AddComponent<ui::Text>();
    auto& rect = object.AddComponent<ui::RectTransform>();
    text.SetAlpha(0.0f);
    rect.SetAnchoredPosition({0, -200});
    tween::Sequence s;
    // Join runs a tween alongside the one appended before it. The timeline is: fade in and rise
    // from 0 to 0.5 s, hold until 1.7 s, fade out and rise further until 2.2 s.
    s.Append(UiTweens::Fade(text, 1.0f, 0.5f))
        .Join(UiTweens::AnchorPos(rect, {0, 0}, 0.5f).SetEase(Ease::OutQuad))
        .AppendInterval(1.2f)
        .Append(UiTweens::Fade(text, 0.0f, 0.5f))
        .Join(UiTweens::AnchorPos(rect, {0, 100}, 0.5f).SetEase(Ease::InQuad));
    s.OnComplete([&] { object.SetActive(false); });
    // 1.0 s falls inside the hold, so the first pair has finished and the second has not begun.
    Seconds(1.0f);
    EXPECT_EQ(text.color().a, 1.0f);
    EXPECT_EQ(rect.anchoredPosition(), Vector2::zero());
    // 2.3 s in total is past the end at 2.2 s, so the sequence's own callback has run too.
    Seconds(1.3f);
    EXPECT_EQ(text.color().a, 0.0f);
    EXPECT_EQ(rect.anchoredPosition(), (Vector2{0, 100}));
    EXPECT_FALSE(object.activeSelf());
}

TEST_F(UiTweensTest, KillingAnImagesTweensStopsThemWhereTheyStand) {
    auto& image = engine->CreateObject("Crack").AddComponent<ui::Image>();
    image.SetAlpha(0.0f);
    bool faded = false;
    UiTweens::Fade(image, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { faded = true; });
    Seconds(0.5f);
    // Kill returns the number of tweens it stopped on this component, here the one fade.
    EXPECT_EQ(tween::Tweens::Kill(image), 1);
    // The alpha is read after the kill instead of being assumed to be 0.5, so the test asks only
    // that it no longer moves.
    float alpha = image.color().a;
    Seconds(1.0f);
    EXPECT_FALSE(faded);
    EXPECT_EQ(image.color().a, alpha);
}

TEST_F(UiTweensTest, ShakeOfTheAnchoredPositionReturnsHome) {
    auto& rect = engine->CreateObject("Label").AddComponent<ui::RectTransform>();
    rect.SetAnchoredPosition({30, 40});
    UiTweens::ShakeAnchorPos(rect, 0.3f, {10, 10});
    Seconds(0.1f);
    EXPECT_NE(rect.anchoredPosition(), (Vector2{30, 40}));
    // The strength of 10 bounds the offset from home on this axis, so x stays within 20 to 40.
    EXPECT_LE(std::fabs(rect.anchoredPosition().x - 30.0f), 10.0f);
    // 0.4 s in total is past the 0.3 s shake, and the position must be exactly home again, with no
    // leftover offset.
    Seconds(0.3f);
    EXPECT_EQ(rect.anchoredPosition(), (Vector2{30, 40}));
}

TEST_F(UiTweensTest, ADestroyedWidgetStopsItsFade) {
    auto& object = engine->CreateObject("Widget");
    auto& text = object.AddComponent<ui::Text>();
    bool done = false;
    UiTweens::Fade(text, 0.0f, 1.0f).OnComplete([&] { done = true; });
    Seconds(0.2f);
    // The text component is destroyed, not its object. Without that the fade would end at 1.0 s,
    // well inside the 1.2 s that pass in total, and set done.
    engine::Engine::Destroy(&text);
    Seconds(1.0f);
    EXPECT_FALSE(done);
}

} // namespace
