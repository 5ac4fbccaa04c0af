/*
 * Drives the message dialog on the overlay canvas through showing, pressing and closing. Show
 * fills the texts, decides which buttons appear and starts an opening animation; a press runs its
 * action and then starts a closing animation that ends by deactivating the object. The tests step
 * frames of about a sixtieth of a second to look before, during and after these animations.
 * Several cover overlaps: repeated presses, a new Show or destruction while closing.
 */
#include "shell/MessageDialog.h"

#include "platform/text/Shaping.h"

#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvanta::MessageDialog;
using shell_tests::OverlayCanvas;

class MessageDialogTest : public shell_tests::ShellTest {
protected:
    // The frame lets the canvas settle before a test calls Show.
    MessageDialogTest() : o(OverlayCanvas::Build()) { Frames(1); }
    engine::GameObject& Dialog() { return o.dialog->gameObject(); }
    OverlayCanvas o;
};

// A null action hides its button, whatever label is passed; the close button stays in all four
// cases.
TEST_F(MessageDialogTest, ButtonsShowExactlyForTheActionsGiven) {
    struct Case {
        bool positive, negative;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.positive << c.negative);
        MessageDialog::Action action = [](engine::GameObject&) {};
        o.dialog->Show("T", "C", c.positive ? action : nullptr, c.negative ? action : nullptr, "Yes", "No");
        EXPECT_TRUE(Dialog().activeSelf());
        EXPECT_EQ(o.positiveButton->gameObject().activeSelf(), c.positive);
        EXPECT_EQ(o.negativeButton->gameObject().activeSelf(), c.negative);
        EXPECT_TRUE(o.closeButton->gameObject().activeSelf());
        if (c.positive) {
            EXPECT_EQ(o.positiveLabel->text(), "Yes");
        }
        if (c.negative) {
            EXPECT_EQ(o.negativeLabel->text(), "No");
        }
    }
}

TEST_F(MessageDialogTest, ArabicLabelsAreShapedAndLatinOnesShowAsGiven) {
    const std::string title = "\u0647\u062c\u0648\u0644\u0629";        // joined letters, read right to left
    const std::string content = "\u0645\u0631\u062d\u0628\u0627 (1)";
    const std::string yes = "\u0646\u0639\u0645";
    MessageDialog::Action action = [](engine::GameObject&) {};
    o.dialog->Show(title, content, action, action, yes, "Later");
    // Guards the checks below: if shaping left the title unchanged, they would pass for unshaped
    // text too.
    ASSERT_NE(text::Shape(title), title);
    EXPECT_EQ(o.title->text(), text::Shape(title));
    EXPECT_EQ(o.content->text(), text::Shape(content));
    EXPECT_EQ(o.positiveLabel->text(), text::Shape(yes));
    EXPECT_EQ(o.negativeLabel->text(), "Later");
}

TEST_F(MessageDialogTest, OpensWithAnOvershootingScaleFromZero) {
    o.dialog->Show("T", "C", nullptr, nullptr, "", "");
    // Read before a frame has run, so Show itself must set the scale to zero; otherwise the dialog
    // would flash at full size.
    EXPECT_EQ(Dialog().transform().localScale().x, 0.0f);
    float peak = 0.0f;
    // The peak is collected frame by frame, since the overshoot is over by the time the scale
    // settles on exactly 1.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        peak = std::max(peak, Dialog().transform().localScale().x);
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_EQ(Dialog().transform().localScale().x, 1.0f);
}

TEST_F(MessageDialogTest, PositivePressCallsTheActionFirstThenClosesWithinTheAnimation) {
    std::vector<std::string> order;
    engine::GameObject* received = nullptr;
    o.dialog->Show("T", "C", [&](engine::GameObject& d) {
        received = &d;
        // Records the state at the moment of the call, which proves that the action runs before
        // closing begins.
        order.push_back(o.dialog->IsClosing() ? "action while closing" : "action");
    }, nullptr, "OK", "");
    // Half a second, enough for the opening animation to finish.
    Frames(30);
    o.positiveButton->onClick.Invoke();
    EXPECT_EQ(received, &Dialog());
    EXPECT_EQ(order, std::vector<std::string>{"action"});
    EXPECT_TRUE(o.dialog->IsClosing());
    EXPECT_TRUE(Dialog().activeSelf());
    Frames(17);  // 0.28 s
    EXPECT_TRUE(Dialog().activeSelf());
    // Twenty frames in total, about 0.33 s.
    Frames(3);   // past 0.3 s
    EXPECT_FALSE(Dialog().activeSelf());
}

TEST_F(MessageDialogTest, APressTwiceInQuickSuccessionActsOnce) {
    int positive = 0, negative = 0;
    o.dialog->Show("T", "C", [&](engine::GameObject&) { ++positive; }, [&](engine::GameObject&) { ++negative; }, "Y",
                   "N");
    Frames(20);
    o.positiveButton->onClick.Invoke();
    // Two frames are about 0.03 s, so the later presses fall inside the closing animation, where
    // all three buttons must be ignored.
    Frames(2);
    o.positiveButton->onClick.Invoke();
    o.negativeButton->onClick.Invoke();
    o.closeButton->onClick.Invoke();
    EXPECT_EQ(positive, 1);
    EXPECT_EQ(negative, 0);
    Frames(30);
    EXPECT_FALSE(Dialog().activeSelf());
    EXPECT_EQ(positive, 1);
}

TEST_F(MessageDialogTest, CloseButtonClosesWithoutActions) {
    int calls = 0;
    o.dialog->Show("T", "C", [&](engine::GameObject&) { ++calls; }, nullptr, "Y", "");
    Frames(20);
    o.closeButton->onClick.Invoke();
    o.closeButton->onClick.Invoke();
    Frames(20);
    EXPECT_FALSE(Dialog().activeSelf());
    EXPECT_EQ(calls, 0);
}

TEST_F(MessageDialogTest, ShowWhileClosingKeepsTheNewMessage) {
    int second = 0;
    o.dialog->Show("First", "C", [](engine::GameObject&) {}, nullptr, "Y", "");
    Frames(20);
    o.positiveButton->onClick.Invoke();
    // About 0.08 s into the 0.3 s closing animation.
    Frames(5);
    o.dialog->Show("Second", "C", [&](engine::GameObject&) { ++second; }, nullptr, "Y", "");
    // A full second, so a closing animation left over from the first message would have hidden the
    // dialog by now.
    Frames(60);
    EXPECT_TRUE(Dialog().activeSelf());
    EXPECT_EQ(o.title->text(), "Second");
    EXPECT_EQ(Dialog().transform().localScale().x, 1.0f);
    o.positiveButton->onClick.Invoke();
    // The press works again, so the closing state of the first message was cleared as well.
    EXPECT_EQ(second, 1);
}

TEST_F(MessageDialogTest, ShowingAndHidingManyTimesLeavesOneCloseListener) {
    for (int i = 0; i < 3; ++i) {
        o.dialog->Show("T", "C", nullptr, nullptr, "", "");
        Frames(1);
        // Hidden directly, without the closing animation; this route has to unbind the listeners
        // too.
        Dialog().SetActive(false);
    }
    EXPECT_EQ(o.closeButton->onClick.ListenerCount(), 0);
    o.dialog->Show("T", "C", nullptr, nullptr, "", "");
    EXPECT_EQ(o.closeButton->onClick.ListenerCount(), 1);
    // Show is repeated without hiding in between, so it must replace the earlier listener. Four
    // listeners would run an action several times per press.
    for (int i = 0; i < 3; ++i) o.dialog->Show("T", "C", [](engine::GameObject&) {}, nullptr, "", "");
    EXPECT_EQ(o.positiveButton->onClick.ListenerCount(), 1);
}

TEST_F(MessageDialogTest, ADialogDestroyedWhileClosingLeavesNothingBehind) {
    o.dialog->Show("T", "C", [](engine::GameObject&) {}, nullptr, "Y", "");
    Frames(20);
    o.positiveButton->onClick.Invoke();
    // Destroyed right after the press, while the animation still has frames to run.
    engine::Engine::Destroy(&Dialog());
    Frames(30);  // the close animation stops quietly with its object
    EXPECT_EQ(engine::Engine::FindObject("MessageDialog"), nullptr);
}

} // namespace
