/*
 * Checks a button label that eases to a highlight colour while hovered and back to its own colour
 * afterwards. The fixture makes the label grey before a highlighter is added, so the default
 * colour it picks up is known. Tests pass frame times explicitly, which makes the easing
 * predictable.
 */
#include "core/SK_UI_ButtonTextHighlighter.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class HighlighterTest : public testing_support::EngineTest {
protected:
    HighlighterTest() {
        canvas.AddComponent<ui::Canvas>();
        label.SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    }
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    engine::GameObject& button = engine::GameObject::Create("Play", &canvas.transform());
    ui::Text& label = engine::GameObject::Create("Text", &button.transform()).AddComponent<ui::Text>("Play");
};

TEST_F(HighlighterTest, TheLabelEasesToTheHighlightWhileHoveredAndBack) {
    auto& highlighter = button.AddComponent<SK_UI_ButtonTextHighlighter>();
    Frames(1);
    EXPECT_EQ(highlighter.defaultTextColor, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    ASSERT_TRUE(ui::UiDriver::Hover("Canvas/Play", true));
    Frames(1, 0.1f); // half the way in a tenth of a second
    EXPECT_NEAR(label.color().r, 0.25f, 1e-4f);
    // At half the remaining distance per 0.1 s, thirty more steps leave 0.25 / 2^30, far inside
    // the tolerance.
    Frames(30, 0.1f);
    EXPECT_NEAR(label.color().r, 0.0f, 1e-3f);
    ASSERT_TRUE(ui::UiDriver::Hover("Canvas/Play", false));
    Frames(30, 0.1f);
    EXPECT_NEAR(label.color().r, 0.5f, 1e-3f);
}

TEST_F(HighlighterTest, HiddenWhileHoveredItComesBackPlainAtOnce) {
    auto& highlighter = button.AddComponent<SK_UI_ButtonTextHighlighter>();
    Frames(1);
    ASSERT_TRUE(ui::UiDriver::Hover("Canvas/Play", true));
    Frames(10, 0.1f);
    // No frame runs between the two calls or before the checks, so easing cannot bring the colour
    // back; switching off and on must reset both colour and hover state.
    highlighter.SetEnabled(false);
    highlighter.SetEnabled(true);
    EXPECT_FALSE(highlighter.hovering);
    EXPECT_EQ(label.color(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(HighlighterTest, WithoutALabelItSwitchesItselfOff) {
    auto& bare = engine::GameObject::Create("Bare", &canvas.transform()).AddComponent<SK_UI_ButtonTextHighlighter>();
    Frames(1);
    EXPECT_FALSE(bare.enabled());
}

} // namespace
