/*
 * Checks how a label reacts when its text changes: turning red on a drop, taking a set colour,
 * playing a clip or shaking. Label builds one text object and runs a frame so the component
 * records the starting text; the test then sets new text, steps frames and looks at colour or
 * position. Changes in the first second of game time are only recorded, so the fixture waits that
 * out, while the last test, which needs that second, builds its own engine.
 */
#include "core/SK_AnimateTextOnChange.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <vector>

namespace {

// A clip that plays for a set time once started.
class FakeClip final : public SK_LegacyAnimation {
public:
    // Starts out stopped, since the end time is below zero until Play sets it 0.2 s ahead.
    bool isPlaying() const override { return engine::Time::time() < _until; }
    bool Play() override {
        ++plays;
        _until = engine::Time::time() + 0.2f;
        return true;
    }
    int plays = 0;

private:
    float _until = -1.0f;
};

const engine::Color kWhite = engine::Color::white();
const engine::Color kRed{1, 0, 0, 1};

class TextChangeTest : public testing_support::EngineTest {
protected:
    TextChangeTest() { Seconds(1.1f); }  // past the first second, which only records
    SK_AnimateTextOnChange& Label(const char* text, bool withClip) {
        // Activation waits until the text, the optional clip and the animator are all on the
        // object, so the animator cannot wake before its neighbours exist.
        engine->SuspendActivation();
        auto& object = engine->CreateObject("Points");
        label = &object.AddComponent<ui::Text>(text);
        // Without a clip the pointer keeps its earlier value, so read it only after a call that
        // asked for one.
        if (withClip) clip = &object.AddComponent<FakeClip>();
        auto& anim = object.AddComponent<SK_AnimateTextOnChange>();
        engine->ResumeActivation();
        Frames(1);
        return anim;
    }
    ui::Text* label = nullptr;
    FakeClip* clip = nullptr;
};

TEST_F(TextChangeTest, ALowerNumberTurnsRedAndAHigherOneKeepsItsColour) {
    struct Case {
        const char* from;
        const char* to;
        engine::Color after;
    };
    // Text without a number compares as zero, so "abc" to "5" is a rise and "5" to "abc" a drop.
    // "1,500" has to be read past its comma: taken as 1, the change to 900 would look like a rise.
    const std::vector<Case> cases = {
        {"120", "80", kRed}, {"80", "120", kWhite}, {"abc", "5", kWhite}, {"5", "abc", kRed}, {"1,500", "900", kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        SK_AnimateTextOnChange& anim = Label(c.from, false);
        anim.changeColorToRedOnLowerValue = true;
        anim.changeColorOnChange = true;  // not used in the red mode
        anim.color = {0, 1, 0, 1};
        label->SetText(c.to);
        Frames(1);
        EXPECT_EQ(label->color(), c.after);
        // Removes this row's label before the next row creates another of the same name.
        engine::Engine::DestroyImmediate(&anim.gameObject());
    }
}

// Fading back needs both a clip on the object and permanent switched off.
TEST_F(TextChangeTest, TheColourFadesBackOnlyBesideAClipThatIsNotPlayingAndNeverWhenPermanent) {
    struct Case {
        const char* name;
        bool clip;
        bool permanent;
        bool fadesBack;
    };
    for (const Case& c : {Case{"with a clip", true, false, true}, Case{"without", false, false, false},
                          Case{"permanent", true, true, false}}) {
        SCOPED_TRACE(c.name);
        SK_AnimateTextOnChange& anim = Label("1", c.clip);
        anim.changeColorOnChange = true;
        anim.permanent = c.permanent;
        anim.color = {0, 1, 0, 1};
        label->SetText("2");
        Frames(1);
        EXPECT_EQ(label->color(), (engine::Color{0, 1, 0, 1}));
        if (c.clip) {
            EXPECT_EQ(clip->plays, 1);
        }
        // The clip stops after 0.2 s, which leaves about 0.8 s for the fade.
        Seconds(1.0f);
        const engine::Color now = label->color();
        // Adds up the distance from white over three channels: the set green gives 1 + 0 + 1 = 2,
        // and a finished fade gives almost 0.
        EXPECT_EQ(std::abs(now.r - 1.0f) + std::abs(now.g - 1.0f) + std::abs(now.b - 1.0f) < 0.01f, c.fadesBack);
        engine::Engine::DestroyImmediate(&anim.gameObject());
    }
}

TEST_F(TextChangeTest, AShakeMovesTheLabelAndPutsItBack) {
    SK_AnimateTextOnChange& anim = Label("1", false);
    anim.shake = true;
    // Taken before the text changes, as the place the label must return to.
    const engine::Vector3 home = anim.transform().localPosition();
    label->SetText("2");
    Frames(2);
    EXPECT_TRUE(anim.shaking());
    EXPECT_NE(anim.transform().localPosition(), home);
    // Together with the two frames above, about 0.23 s have passed and the shake is over.
    Seconds(0.2f);
    EXPECT_FALSE(anim.shaking());
    EXPECT_EQ(anim.transform().localPosition(), home);
}

TEST(TextChangeStartTest, DuringTheFirstSecondItOnlyRecords) {
    // Game time carries on between tests in one process, so this can run only while enough of the
    // first second is left.
    if (engine::Time::time() > 0.5f) GTEST_SKIP() << "the game's first second has passed in this process";
    testing_support::LogCapture log;
    engine::Engine engine;
    auto& object = engine.CreateObject("Points");
    auto& label = object.AddComponent<ui::Text>("120");
    auto& anim = object.AddComponent<SK_AnimateTextOnChange>();
    anim.changeColorToRedOnLowerValue = true;
    engine.StepFrames(2, 1.0f / 60.0f);
    label.SetText("80");
    engine.StepFrames(2, 1.0f / 60.0f);
    // Four frames take about 0.07 s. Even from a start at 0.5 s that stays within the first
    // second, so the drop from 120 to 80 shows no colour.
    EXPECT_EQ(label.color(), kWhite);
    // Sixty more frames add a full second, which takes the time past the limit.
    engine.StepFrames(60, 1.0f / 60.0f);
    label.SetText("40");
    engine.StepFrames(1, 1.0f / 60.0f);
    EXPECT_EQ(label.color(), kRed) << "after the first second a drop shows";
}

} // namespace
