/*
 * Sends hover and drag to objects by path and records what their handlers hear. Recorder
 * components store the enter and exit calls in order and add up the drag steps, so a test can
 * compare the sum with the requested travel. The second test checks that refused moves return
 * false, and that a bad path also logs its reason.
 */
#include "platform/engine/Script.h"
#include "platform/ui/DragHandler.h"
#include "platform/ui/PointerHoverHandler.h"
#include "platform/ui/UiDriver.h"
#include "tests/platform/ui/UiTree.h"
#include "tests/support/EngineFixture.h"

#include <vector>

namespace {

using ui::UiDriver;
using ui_test::Child;
using ui_test::Root;

// A component that takes both hover and drag. Several can sit on one object, which lets a test see
// which of them were reached.
class Recorder final : public engine::Script, public ui::PointerHoverHandler, public ui::DragHandler {
public:
    std::vector<std::string> heard;
    engine::Vector2 dragged;
    int drags = 0;

    void OnPointerEnter(const ui::PointerEventData&) override { heard.push_back("enter"); }
    void OnPointerExit(const ui::PointerEventData&) override { heard.push_back("exit"); }
    void OnDrag(const ui::PointerEventData& event) override {
        ++drags;
        // A drag arrives as several partial deltas. Adding them up must give back the whole
        // travel, here 25 and -5 after three steps.
        dragged = {dragged.x + event.delta.x, dragged.y + event.delta.y};
    }
};

class PointerMovesTest : public testing_support::EngineTest {};

TEST_F(PointerMovesTest, HoverAndDragReachEveryEnabledHandlerOnTheObject) {
    auto& canvas = Root();
    auto& area = Child(canvas, "Area");
    auto& first = area.AddComponent<Recorder>();
    auto& second = area.AddComponent<Recorder>();
    auto& off = area.AddComponent<Recorder>();
    // The disabled recorder sits on the same object as the other two, so its silence comes from
    // its own state and not from the path.
    off.SetEnabled(false);

    EXPECT_TRUE(UiDriver::Hover("Canvas/Area", true));
    EXPECT_TRUE(UiDriver::Hover("Canvas/Area", false));
    EXPECT_TRUE(UiDriver::Drag("Canvas/Area", {25.0f, -5.0f}));

    for (Recorder* r : {&first, &second}) {
        EXPECT_EQ(r->heard, (std::vector<std::string>{"enter", "exit"}));
        EXPECT_EQ(r->drags, 3); // 25.5 px in steps of at most 10
        // The steps are fractions of the travel, so their sum may differ from it by rounding.
        EXPECT_NEAR(r->dragged.x, 25.0f, 1e-4f);
        EXPECT_NEAR(r->dragged.y, -5.0f, 1e-4f);
    }
    EXPECT_TRUE(off.heard.empty());
    EXPECT_EQ(off.drags, 0);
}

TEST_F(PointerMovesTest, APointerThatCannotReachTheObjectMovesNothing) {
    auto& canvas = Root();
    auto& area = Child(canvas, "Area");
    auto& recorder = area.AddComponent<Recorder>();
    // This object exists and can be found, but has no handler, which must give a different reason
    // from a missing path.
    Child(canvas, "Empty");
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {{"Canvas/Missing", "no such object"}, {"Canvas/Empty", "nothing there takes it"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case must produce its own warning, not find one left by the case before.
        log.Clear();
        EXPECT_FALSE(UiDriver::Drag(c.path, {10.0f, 0.0f}));
        EXPECT_FALSE(UiDriver::Hover(c.path, true));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.reason)) << log.Dump();
    }
    // The recorder itself stays enabled; its inactive object is enough to refuse the drag.
    area.SetActive(false);
    EXPECT_FALSE(UiDriver::Drag("Canvas/Area", {10.0f, 0.0f}));
    EXPECT_FALSE(UiDriver::Drag("Canvas/Area", {NAN, 0.0f}));
    EXPECT_EQ(recorder.drags, 0);
}

} // namespace
