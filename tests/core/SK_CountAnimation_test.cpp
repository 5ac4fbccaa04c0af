/*
 * Steps label animations by the clock: a slide moves a rect from off screen to its resting place,
 * and a count then runs its text up from 0 to the number it held. Make builds an object with a
 * text, a slide and, if asked, a count. Tests with a count read the number first and then start
 * the slide, because arrival starts the count and the end of the count ends the slide. A slide can
 * also wait for another one, or play whenever its object is activated.
 */
#include "core/SK_ButtonSlideAnimation.h"
#include "core/SK_CountAnimation.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/core/AssetFolder.h"
#include "tests/support/EngineFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CountParseTest, ALabelsNumberIsReadAsTheHudWritesIt) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    // Commas are dropped between digits but refused in front, as in ",5", and text after the
    // number, as in "12 $", makes the whole label no number. "1e999" is too large for a double and
    // yields nothing rather than infinity. The expected values are exact in binary, so plain
    // equality holds.
    const std::vector<Case> cases = {
        {"30000", 30000.0},   {"  1,250 ", 1250.0},  {"-12.5", -12.5},      {"+7", 7.0},
        {"1,000,000.25", 1000000.25}, {"3e2", 300.0}, {".5", 0.5},          {"5.", 5.0},
        {"", std::nullopt},   {"abc", std::nullopt}, {"12 $", std::nullopt}, {",5", std::nullopt},
        {"1e", std::nullopt}, {"--1", std::nullopt}, {"1e999", std::nullopt}, {"+", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SK_CountAnimation::ParseNumber(c.text), c.number);
    }
}

// A game-over total in a slide that comes in from the left.
class SlideAndCountTest : public testing_support::EngineTest {
protected:
    // The time scale is global, so a test that ends at 0 would otherwise hand a stopped clock to
    // the next one.
    ~SlideAndCountTest() override { engine::Time::SetTimeScale(1.0f); }
    struct Element {
        ui::RectTransform* rect;
        ui::Text* text;
        SK_ButtonSlideAnimation* slide;
        SK_CountAnimation* count;  // null without one
    };
    Element Make(const std::string& name, std::string text, bool withCount) {
        // Activation waits until the object is complete; otherwise each component could wake as it
        // is added, the slide before the count beside it exists.
        engine->SuspendActivation();
        auto& object = engine->CreateObject(name);
        Element e{};
        e.rect = &object.AddComponent<ui::RectTransform>();
        e.rect->SetAnchoredPosition({120.0f, 40.0f});
        e.text = &object.AddComponent<ui::Text>(std::move(text));
        e.slide = &object.AddComponent<SK_ButtonSlideAnimation>();
        if (withCount) e.count = &object.AddComponent<SK_CountAnimation>();
        engine->ResumeActivation();
        return e;
    }
    core_testing::AssetFolder assets;  // the default settings: no slide sound
};

TEST_F(SlideAndCountTest, ACountOf30000TakesTwoSecondsOfRealTimeAtAnyTimeScale) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        Element e = Make("Total " + std::to_string(scale), "30,000", true);
        Frames(1);
        e.count->GetNumber();
        EXPECT_EQ(e.text->text(), "0");
        EXPECT_EQ(e.count->originalValue, 30000.0f);
        e.slide->Animate();
        Seconds(0.45f);  // 2120 units at 5000 a second
        EXPECT_EQ(e.rect->anchoredPosition().x, 120.0f);
        EXPECT_TRUE(e.count->actNow);
        // The slide takes 0.424 s and the count, at 15,000 a second, 2 s more, so the end falls
        // near 2.42 s: not yet at 2.30 s, over at 2.45 s.
        Seconds(1.85f);
        EXPECT_FALSE(e.count->endedAnimation);
        EXPECT_NE(e.text->text(), "30000");
        Seconds(0.15f);
        EXPECT_TRUE(e.count->endedAnimation);
        EXPECT_EQ(e.text->text(), "30000");
        EXPECT_TRUE(e.slide->endedAnimation) << "the count ends the slide";
        Frames(1);
        EXPECT_FALSE(e.slide->enabled());
        EXPECT_FALSE(e.count->enabled());
    }
}

TEST_F(SlideAndCountTest, ACountAlreadyAboveItsNumberEndsAtOnceShowingIt) {
    Element e = Make("Total", "250", true);
    Frames(1);
    e.count->GetNumber();
    // Puts the running value above the 250 it should end on, so the next step must finish by
    // showing 250 and not 900.
    e.count->targetValue = 900.0f;
    e.count->Count();
    Frames(1);
    EXPECT_TRUE(e.count->endedAnimation);
    EXPECT_EQ(e.text->text(), "250");
}

TEST_F(SlideAndCountTest, ATextThatIsNoNumberIsReportedAndLeftAsItIs) {
    Element e = Make("Award", "43 $", true);
    Frames(1);
    e.count->GetNumber();
    EXPECT_EQ(e.text->text(), "43 $");
    EXPECT_EQ(e.count->originalValue, 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"43 $\" is not a number")) << log.Dump();
}

TEST_F(SlideAndCountTest, ASlideWaitsOffScreenUntilTheOneBeforeAndItsCountHaveEnded) {
    Element first = Make("Points", "600", true);
    Element second = Make("Award", "43 $", false);
    second.slide->slideFrom = SK_ButtonSlideAnimation::SlideFrom::Right;
    second.slide->playWhenThisEnds = first.slide;
    Frames(1);
    EXPECT_EQ(first.rect->anchoredPosition().x, -2000.0f);
    EXPECT_EQ(second.rect->anchoredPosition().x, 2000.0f);
    EXPECT_EQ(second.rect->anchoredPosition().y, 40.0f) << "y kept";
    first.count->GetNumber();
    first.slide->Animate();
    second.slide->Animate();
    Seconds(0.43f);  // the first is in and counting
    EXPECT_EQ(first.rect->anchoredPosition().x, 120.0f);
    EXPECT_EQ(second.rect->anchoredPosition().x, 2000.0f);
    Seconds(0.1f);  // 600 counts in 0.04 s
    EXPECT_TRUE(first.slide->endedAnimation);
    // The second slide starts when the first count ends, at about 0.46 s, and covers its 1880
    // units in 0.376 s. It is in by about 0.84 s, and the check comes at 0.93 s.
    Seconds(0.4f);
    EXPECT_EQ(second.rect->anchoredPosition().x, 120.0f);
    EXPECT_TRUE(second.slide->endedAnimation) << "without a count a slide ends on arrival";
}

TEST_F(SlideAndCountTest, ASlideOnEnableComesInEveryTimeAndStaysEnabled) {
    Element e = Make("Banner", "Hi", false);
    e.slide->slideFrom = SK_ButtonSlideAnimation::SlideFrom::Top;
    e.slide->actWhenEnabled = true;
    e.slide->gameObject().SetActive(false);
    // The second round shows that activation starts over from y = 500 although the first left
    // endedAnimation true. The way to y = 40 is 460 units, about 0.09 s. Staying enabled matters
    // here, unlike for the counted slide above, which switches itself off.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        e.slide->gameObject().SetActive(true);
        EXPECT_EQ(e.rect->anchoredPosition().y, 500.0f);
        Seconds(0.5f);
        EXPECT_EQ(e.rect->anchoredPosition().y, 40.0f);
        EXPECT_TRUE(e.slide->endedAnimation);
        EXPECT_TRUE(e.slide->enabled());
        e.slide->gameObject().SetActive(false);
    }
}

} // namespace
