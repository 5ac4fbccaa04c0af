/*
 * Checks the state rules of toggles, toggle groups, sliders and input fields, both when code sets
 * them and when UiDriver acts as the player. Listeners record what each widget announces, so the
 * tests can tell a real change from a repeated value, a silent setter or a refused action. The
 * toggle group tests share a fixture with three toggles, of which Low starts on.
 */
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiDriver.h"
#include "tests/platform/ui/UiTree.h"
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ui::UiDriver;
using ui_test::Child;
using ui_test::Root;

using WidgetTest = testing_support::EngineTest;

// Three toggles in one group; every change is recorded as "name:on|off".
class ToggleGroupTest : public WidgetTest {
protected:
    // The listeners are in place before Low is turned on, so that step uses the silent setter;
    // otherwise events would not start empty. The lambdas keep the name pointer, which stays valid
    // because it points to a string literal.
    ToggleGroupTest() {
        auto& canvas = Root();
        group = &canvas.AddComponent<ui::ToggleGroup>();
        for (const char* name : {"Low", "Med", "High"}) {
            auto& t = Child(canvas, name).AddComponent<ui::Toggle>();
            t.SetGroup(group);
            t.onValueChanged.AddListener([this, name](bool on) { events.push_back(std::string(name) + (on ? ":on" : ":off")); });
            toggles.push_back(&t);
        }
        toggles[0]->SetIsOnWithoutNotify(true);
    }
    ui::ToggleGroup* group = nullptr;
    std::vector<ui::Toggle*> toggles;
    std::vector<std::string> events;
};

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOffFirst) {
    EXPECT_TRUE(UiDriver::Click("Canvas/High"));
    // Low reports off before High reports on, so a listener does not hear of two toggles being on
    // at once.
    EXPECT_EQ(events, (std::vector<std::string>{"Low:off", "High:on"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<ui::Toggle*>{toggles[2]}));
}

TEST_F(ToggleGroupTest, TheLastToggleOnStaysOnUnlessTheGroupAllowsSwitchOff) {
    // Clicking the toggle that is on would turn it off and leave none on, so the group holds it.
    // Click still returns true, because the toggle was usable and took the click.
    EXPECT_TRUE(UiDriver::Click("Canvas/Low"));
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_TRUE(events.empty());

    group->SetAllowSwitchOff(true);
    EXPECT_TRUE(UiDriver::Click("Canvas/Low"));
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(events, (std::vector<std::string>{"Low:off"}));
}

TEST_F(ToggleGroupTest, WithoutNotifySwitchesTheOthersSilently) {
    // The group's rule still applies: Low goes off as Med comes on, and neither of them reports
    // it.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
}

TEST_F(ToggleGroupTest, ALeftOrDestroyedMemberIsNoLongerSwitched) {
    // High has left the group, so turning it on leaves Low alone.
    toggles[2]->SetGroup(nullptr);
    toggles[2]->SetIsOn(true);
    EXPECT_TRUE(toggles[0]->isOn());
    // Immediate destruction takes Med out of the group's list at once, with no frame in between.
    // toggles[1] dangles from here on and must not be used.
    engine::Engine::DestroyImmediate(&toggles[1]->gameObject());
    EXPECT_EQ(group->Toggles(), (std::vector<ui::Toggle*>{toggles[0]}));
}

TEST_F(WidgetTest, ToggleNotifiesOnlyOnChange) {
    auto& toggle = Child(Root(), "Mute").AddComponent<ui::Toggle>();
    int calls = 0;
    toggle.onValueChanged.AddListener([&](bool) { ++calls; });
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    toggle.SetIsOnWithoutNotify(false);
    // The first SetIsOn is a change, the second repeats the value, and the last call is silent by
    // design, which leaves one call.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float set;
        float expected;
        int events;
    };
    // The value starts at min, so an input that ends up there raises no event: -3 is clamped to 0,
    // and 0.4 is rounded to 0. By contrast 349.6 is rounded to 350 and 2 is clamped to 1, with one
    // event each.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f, 1},   {0, 1, false, 2.0f, 1.0f, 1},       {0, 1, false, -3.0f, 0.0f, 0},
        {0, 500, true, 349.6f, 350.0f, 1}, {0, 500, true, 0.4f, 0.0f, 0},     {-1, 1, false, -0.5f, -0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " whole " << c.whole << " set " << c.set);
        auto& slider = Child(Root(), "S").AddComponent<ui::Slider>();
        slider.SetMinValue(c.min);
        slider.SetMaxValue(c.max);
        slider.SetWholeNumbers(c.whole);
        // The start value is set silently and before the listener is added, so only the SetValue
        // below is counted.
        slider.SetValueWithoutNotify(c.min);
        int events = 0;
        slider.onValueChanged.AddListener([&](float v) {
            ++events;
            EXPECT_EQ(v, c.expected);
        });
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expected);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(WidgetTest, SliderIgnoresNonNumbersAndRangeChangesReclamp) {
    auto& slider = Child(Root(), "Volume").AddComponent<ui::Slider>();
    slider.SetValue(0.5f);
    slider.SetValue(std::numeric_limits<float>::quiet_NaN());
    // Infinity is ignored like NaN, not clamped to the maximum, so the value stays at 0.5.
    slider.SetValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(slider.value(), 0.5f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Slider Volume")) << log.Dump();

    float notified = -1;
    slider.onValueChanged.AddListener([&](float v) { notified = v; });
    // Lowering the maximum below the current 0.5 pulls the value down to 0.25 and notifies, just
    // as setting it would. The value now sits at the top of its range, hence the normalized value
    // of 1.
    slider.SetMaxValue(0.25f);
    EXPECT_EQ(slider.value(), 0.25f);
    EXPECT_EQ(notified, 0.25f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 1.0f);
}

TEST_F(WidgetTest, DrivingASliderNeedsItToBeUsable) {
    auto& slider = Child(Root(), "Volume").AddComponent<ui::Slider>();
    EXPECT_TRUE(UiDriver::SetSlider("Canvas/Volume", 0.75f));
    EXPECT_EQ(slider.value(), 0.75f);
    slider.SetInteractable(false);
    EXPECT_FALSE(UiDriver::SetSlider("Canvas/Volume", 0.1f));
    EXPECT_EQ(slider.value(), 0.75f);
    // The object exists but is a slider, so typing fails with a warning of its own.
    EXPECT_FALSE(UiDriver::Type("Canvas/Volume", "x"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no InputField")) << log.Dump();
}

TEST_F(WidgetTest, TypingKeepsToTheLimitAndTheContentType) {
    struct Case {
        ui::ContentType type;
        int limit;
        const char* typed;
        const char* shown;
    };
    // A limit of 0 means no limit. The four-byte character counts as two units: after "ab" it
    // would make 4, so a limit of 3 drops it whole, while a limit of 4 keeps it and drops the z.
    // Integers keep a minus only at the front. Names lose leading and doubled spaces and digits,
    // and only the first letter of a word is made a capital, so the d in "r2d2" stays small.
    const Case cases[] = {
        {ui::ContentType::Standard, 0, "Player 1234", "Player 1234"},
        {ui::ContentType::Standard, 5, "Dunesprint", "Dunes"},
        {ui::ContentType::Standard, 0, "two\nlines", "twolines"},
        {ui::ContentType::Standard, 3, "ab\xF0\x9F\x98\x80", "ab"},           // a pair of units is not split
        {ui::ContentType::Standard, 4, "ab\xF0\x9F\x98\x80z", "ab\xF0\x9F\x98\x80"},
        {ui::ContentType::Standard, 2, "\xD8\xB3\xD8\xA7\xD9\x85", "\xD8\xB3\xD8\xA7"},  // Arabic letters count one each
        {ui::ContentType::Standard, 0, "bad\xFFutf8", "badutf8"},
        {ui::ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {ui::ContentType::IntegerNumber, 3, "98765", "987"},
        {ui::ContentType::Name, 0, "  sAM  o'neil", "Sam O'neil"},
        {ui::ContentType::Name, 0, "r2d2", "Rd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto& field = Child(Root(), "Name").AddComponent<ui::InputField>();
        // Type and limit are set before typing, because they filter the text as it comes in.
        field.SetContentType(c.type);
        field.SetCharacterLimit(c.limit);
        field.TypeAsPlayer(c.typed);
        EXPECT_EQ(field.text(), c.shown);
        // Removes the whole tree from its root, so that no canvas is left over for the next case.
        engine::Engine::DestroyImmediate(&field.gameObject().transform().root().gameObject());
    }
}

TEST_F(WidgetTest, TypingRaisesOneChangeThenEndEdit) {
    auto& field = Child(Root(), "Name").AddComponent<ui::InputField>();
    std::vector<std::string> events;
    field.onValueChanged.AddListener([&](const std::string& t) { events.push_back("changed " + t); });
    field.onEndEdit.AddListener([&](const std::string& t) { events.push_back("end " + t); });

    EXPECT_TRUE(UiDriver::Type("Canvas/Name", "Sam"));
    EXPECT_TRUE(UiDriver::Type("Canvas/Name", "Sam"));
    field.SetTextWithoutNotify("Player 7");
    EXPECT_EQ(UiDriver::TextOf("Canvas/Name"), "Player 7");
    // Typing the same text again is no change but still ends an edit, so the second Type adds just
    // "end Sam". SetTextWithoutNotify adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"changed Sam", "end Sam", "end Sam"}));

    field.SetInteractable(false);
    EXPECT_FALSE(UiDriver::Type("Canvas/Name", "Eve"));
    EXPECT_EQ(field.text(), "Player 7");
}

TEST_F(WidgetTest, TextSetFromCodeIsCutToTheLimit) {
    auto& field = Child(Root(), "Name").AddComponent<ui::InputField>();
    field.SetText("Player 1234");
    // Lowering the limit also cuts text that is already there: the 11 characters of "Player 1234"
    // become the first 6.
    field.SetCharacterLimit(6);
    EXPECT_EQ(field.text(), "Player");
    std::string changed;
    field.onValueChanged.AddListener([&](const std::string& t) { changed = t; });
    field.SetText("Racer 99");
    // The listener receives the text after the cut; its sixth character is the space.
    EXPECT_EQ(changed, "Racer ");
}

} // namespace
