/*
 * Builds object trees by hand and compares UiDriver's text dump of them with an exact string. The
 * dump starts at canvases, indents children beneath their parents and writes each object's widgets
 * and unusual states on its line. TextOf is checked on the same trees, both where there is text to
 * find and where there is none.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"
#include "tests/platform/ui/UiTree.h"
#include "tests/support/EngineFixture.h"

namespace {

using ui::UiDriver;
using ui_test::Child;
using ui_test::Root;

using DumpTreeTest = testing_support::EngineTest;

TEST_F(DumpTreeTest, ShowsEveryCanvasWithItsWidgetsAndState) {
    engine->CreateObject("World");  // not UI: left out
    auto& canvas = Root("Menu");
    auto& panel = Child(canvas, "Panel");
    panel.AddComponent<ui::CanvasGroup>().SetAlpha(0.5f);
    auto& play = Child(panel, "Play");
    // The Image is added before the Button, and the dump lists them in that order.
    play.AddComponent<ui::Image>().SetSprite("button_bg");
    play.AddComponent<ui::Button>();
    Child(play, "Label").AddComponent<ui::Text>("Play \"now\"");
    auto& sound = Child(panel, "Sound");
    sound.AddComponent<ui::Toggle>().SetIsOn(true);
    // An inactive object stays in the dump and is marked, unlike one that is being destroyed.
    sound.SetActive(false);
    auto& volume = Child(panel, "Volume").AddComponent<ui::Slider>();
    volume.SetValue(0.75f);
    volume.SetInteractable(false);
    auto& bar = Child(panel, "Combo").AddComponent<ui::Image>();
    bar.SetType(ui::ImageType::Filled);
    bar.SetFillAmount(0.25f);
    Child(panel, "Name").AddComponent<ui::InputField>().SetText("Sam");
    // Car has no canvas, so it gets no line of its own; the canvas below it is listed as a root
    // without indentation.
    auto& car = engine->CreateObject("Car");
    auto& tag = Child(car, "NameTag");
    tag.AddComponent<ui::Canvas>().SetEnabled(false);
    Child(tag, "Nick").AddComponent<ui::Text>("Eve");

    // Each level adds two spaces, so Label, three levels below the canvas, has six. Quotes inside
    // a text are escaped here, which keeps the end of the text recognisable.
    EXPECT_EQ(UiDriver::DumpTree(),
              "Menu: Canvas\n"
              "  Panel: CanvasGroup alpha 0.5\n"
              "    Play: Image button_bg, Button\n"
              "      Label: Text \"Play \\\"now\\\"\"\n"
              "    Sound (inactive): Toggle on\n"
              "    Volume: Slider 0.75 (not interactable)\n"
              "    Combo: Image fill 0.25\n"
              "    Name: InputField \"Sam\"\n"
              "NameTag: Canvas (disabled)\n"
              "  Nick: Text \"Eve\"\n");
    // The text comes from the Label child, not from Play itself, and is returned without the
    // dump's escaping.
    EXPECT_EQ(UiDriver::TextOf("Menu/Panel/Play"), "Play \"now\"");
}

TEST_F(DumpTreeTest, ObjectsBeingDestroyedAreLeftOut) {
    auto& canvas = Root();
    Child(canvas, "Keep");
    // No frame runs between this and the dump, so the object has to be left out as soon as its
    // destruction is requested.
    engine::Engine::Destroy(&Child(canvas, "Gone"));
    EXPECT_EQ(UiDriver::DumpTree(), "Canvas: Canvas\n  Keep\n");
    // An object without text gives an empty string, and the warning tells it apart from a text
    // that is empty.
    EXPECT_EQ(UiDriver::TextOf("Canvas/Keep"), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "shows no text"));
}

} // namespace
