/*
 * Checks the text that a readout between a slider and a label writes for the slider's value, first
 * through the object hierarchy with a frame after each change, then by calling the formatter F1
 * directly.
 */
#include "core/SK_UISliderTextReader.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SliderReadoutTest : public testing_support::EngineTest {};

TEST_F(SliderReadoutTest, TheLabelUnderASliderShowsItsValueWithOneDecimal) {
    auto& object = engine::GameObject::Create("Volume");
    auto& slider = object.AddComponent<ui::Slider>();
    auto& readout = engine::GameObject::Create("Value", &object.transform());
    auto& label = engine::GameObject::Create("Text", &readout.transform()).AddComponent<ui::Text>();
    readout.AddComponent<SK_UISliderTextReader>();
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{0.0f, "0.0"}, {0.25f, "0.3"}, {1.0f, "1.0"}, {0.04f, "0.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider.SetValue(c.value);
        Frames(1);
        EXPECT_EQ(label.text(), c.shown);
    }
}

TEST(SliderReadoutFormat, F1RoundsHalvesAwayFromZeroAndNeverShowsMinusZero) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{349.96, "350.0"}, {-0.25, "-0.3"}, {-0.04, "0.0"}, {2.25, "2.3"}, {NAN, "NaN"}, {INFINITY, "Infinity"}};
    // 2.25 and -0.25 are exact in binary, so they are true halves: rounding to even would give 2.2
    // and -0.2. -0.04 rounds to zero and must lose its sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SK_UISliderTextReader::F1(c.value), c.text);
    }
}

} // namespace
