/*
 * Follows a number animation on a label frame by frame. The text must show the floor of the
 * tweened value and finish exactly on the target, and an optional scale pop must leave the label
 * at its normal size. The tests compute the expected text from the returned tween's elapsed time.
 */
#include "shell/TextExtensions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Orvanta::TextExtensions;

class TextExtensionsTest : public testing_support::EngineTest {
protected:
    ui::Text& label = engine->CreateObject("Label").AddComponent<ui::Text>("?");
};

TEST_F(TextExtensionsTest, LabelShowsTheValueRoundedDownOnEveryFrameAndEndsAtTheTarget) {
    struct Case {
        float from, to;
    } cases[] = {{0.0f, 100.0f}, {50.0f, 3.0f}, {-2.0f, 2.0f}, {7.0f, 7.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        tween::Tween count = TextExtensions::AnimateNumberChange(label, c.from, c.to, 1.0f, tween::Ease::Linear, false);
        for (int n = 1; n <= 58; ++n) {
            Frames(1);
            if (!count.IsPlaying()) continue;
            // With linear easing and a duration of one second, Elapsed() is also the fraction
            // done. From 50 to 3 at 0.25 the value is 50 - 11.75 = 38.25, so "38" is shown.
            const double value = c.from + (c.to - c.from) * static_cast<double>(count.Elapsed());
            const double floored = std::floor(value);
            const std::string& shown = label.text();
            if (value - floored < 1e-4 || floored + 1.0 - value < 1e-4) {
                // On a whole number float rounding may land either side of it.
                EXPECT_NEAR(std::stod(shown), std::round(value), 1.0) << "frame " << n;
            } else {
                EXPECT_EQ(shown, std::to_string(static_cast<long>(floored))) << "frame " << n << ", value " << value;
            }
        }
        // Carries the count past its end, where the text must be exact with no tolerance.
        Frames(3);
        EXPECT_EQ(label.text(), std::to_string(static_cast<long>(c.to)));
        EXPECT_FLOAT_EQ(label.transform().localScale().x, 1.0f);
    }
}

TEST_F(TextExtensionsTest, FractionsAreCutTowardsMinusInfinity) {
    struct Case {
        float target;
        const char* shown;
    } cases[] = {{2.9f, "2"}, {-0.5f, "-1"}, {-2.1f, "-3"}, {0.4f, "0"}, {-0.0f, "0"}};
    // Start and target are equal, so the fraction stays put: -0.5 must give "-1", where truncation
    // would give 0, and negative zero must print without a sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        TextExtensions::AnimateNumberChange(label, c.target, c.target, 0.1f, tween::Ease::OutQuad, false);
        Frames(10);
        EXPECT_EQ(label.text(), c.shown);
    }
}

TEST_F(TextExtensionsTest, ScaleEffectPopsTheLabelAfterTheCount) {
    TextExtensions::AnimateNumberChange(label, 0.0f, 10.0f, 0.5f, tween::Ease::OutQuad, true);
    // Just past the half-second count, so the text is final before the pop is measured.
    Seconds(0.55f);
    EXPECT_EQ(label.text(), "10");
    float peak = 1.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, label.transform().localScale().x);
    }
    EXPECT_NEAR(peak, 1.2f, 0.01f);
    EXPECT_FLOAT_EQ(label.transform().localScale().x, 1.0f);
}

TEST_F(TextExtensionsTest, StopsQuietlyWhenTheLabelIsDestroyed) {
    TextExtensions::AnimateNumberChange(label, 0.0f, 10.0f, 1.0f, tween::Ease::Linear, true);
    Frames(5);
    engine::Engine::Destroy(&label.gameObject());
    // Long enough to cover the rest of the count and the pop, which must not touch the destroyed
    // label.
    Frames(120);
    SUCCEED();
}

} // namespace
