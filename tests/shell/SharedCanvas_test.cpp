/*
 * Tests the overlay canvas that outlives scene changes: its frame rate counter, the update pop-up,
 * the picture and message dialogs, and the rule that one instance stays in charge.
 * OverlayCanvas::Build makes the canvas with its parts and returns pointers to them. The tests
 * call the canvas or press its buttons, then read the result from those parts, the labels drawn
 * this frame, the opened URLs or the analytics events. Labels, URLs and events are global, so they
 * are cleared where a count depends on them.
 */
#include "shell/SharedCanvas.h"

#include "platform/services/AdsClient.h"
#include "platform/services/CloudClient.h"
#include "platform/ui/GuiLabel.h"
#include "platform/ui/RectTransform.h"
#include "shell/AdsManager.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::Color;
using Orvanta::SharedCanvas;
using shell_tests::OverlayCanvas;

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kOrange{1, 0.65f, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

class SharedCanvasTest : public shell_tests::ShellTest {
protected:
    SharedCanvasTest() { ui::GuiLabel::Clear(); }

    // Matches the event name and the parameter value; the parameter's name is not looked at.
    int EventCount(const std::string& name, const std::string& value) const {
        int n = 0;
        for (const auto& e : services::CloudClient::Default().events())
            if (e.name == name && e.parameterValue == value) ++n;
        return n;
    }
};

TEST_F(SharedCanvasTest, CounterShowsTheSmoothedRateWithItsColour) {
    // One canvas serves all cases, so each starts from the smoothed rate of the one before. 19.9
    // is red although it reads "20 FPS", while 25 is orange and 32 is green.
    struct Case {
        float fps;
        const char* text;
        Color colour;
    } cases[] = {
        {25.0f, "25 FPS", kOrange}, {60.0f, "60 FPS", kGreen}, {10.0f, "10 FPS", kRed},
        {29.6f, "30 FPS", kOrange},  // the colour comes from the rate before rounding
        {19.9f, "20 FPS", kRed},     {32.0f, "32 FPS", kGreen}, {16.0f, "16 FPS", kRed},
    };
    OverlayCanvas::Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        // A long run at one frame length lets the smoothed rate settle, so that the previous case
        // no longer shows in the rounded text.
        Frames(300, 1.0f / c.fps);
        auto drawn = ui::GuiLabel::ThisFrame();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, c.text);
        EXPECT_EQ(drawn[0].color, c.colour);
        EXPECT_EQ(drawn[0].fontSize, 24);
    }
}

TEST_F(SharedCanvasTest, CounterSitsInTheLowerLeftCorner) {
    auto o = OverlayCanvas::Build();
    SharedCanvas::screenHeight = 720.0f;
    o.canvas->fpsOffset = {15.0f, 5.0f};
    o.canvas->fpsFontSize = 30;
    Frames(2);
    auto drawn = ui::GuiLabel::ThisFrame();
    ASSERT_EQ(drawn.size(), 1u);
    // The vertical offset is a margin from the bottom edge, while y counts from the top: 720 - 40
    // - 5 = 675 for a label 40 high.
    EXPECT_EQ(drawn[0].rect, (ui::GuiLabel::Rect{15.0f, 720.0f - 40.0f - 5.0f, 100.0f, 40.0f}));
    EXPECT_EQ(drawn[0].fontSize, 30);
}

TEST_F(SharedCanvasTest, CounterDrawsNothingWithoutAMeasuredFrame) {
    // A frame of zero length would make the rate 1 / 0.
    auto o = OverlayCanvas::Build();
    Frames(5, 0.0f);
    EXPECT_EQ(o.canvas->deltaTime(), 0.0f);
    EXPECT_TRUE(ui::GuiLabel::ThisFrame().empty());
    // A single measured frame is enough for the counter to appear.
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(ui::GuiLabel::ThisFrame().size(), 1u);
    Frames(1, 0.0f);  // a zero frame after measured ones still shows a finite rate
    auto drawn = ui::GuiLabel::ThisFrame();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].text.find(" FPS"), std::string::npos);
}

TEST_F(SharedCanvasTest, CounterSwitchedOffDrawsNothing) {
    auto o = OverlayCanvas::Build();
    o.canvas->showFPS = false;
    Frames(10);
    EXPECT_TRUE(ui::GuiLabel::ThisFrame().empty());
    // Switching the counter off stops the measuring as well as the drawing: the smoothed time is
    // still 0 after ten frames.
    EXPECT_EQ(o.canvas->deltaTime(), 0.0f);
}

TEST_F(SharedCanvasTest, ForcedUpdatePopUpTable) {
    // Android gets its own store page and event value; the Linux row shows that another platform
    // falls to the iOS ones. A cancelable pop-up closes on the press, a forced one stays up.
    struct Case {
        bool cancelable;
        device::RuntimePlatform platform;
        std::string_view store;
        const char* action;
        bool upAfterPress;
    } cases[] = {
        {true, device::RuntimePlatform::Android, SharedCanvas::kAndroidStorePage, "Android_Update", false},
        {false, device::RuntimePlatform::Android, SharedCanvas::kAndroidStorePage, "Android_Update", true},
        {true, device::RuntimePlatform::IPhone, SharedCanvas::kIosStorePage, "iOS_Update", false},
        {false, device::RuntimePlatform::Linux, SharedCanvas::kIosStorePage, "iOS_Update", true},
    };
    shell_tests::AddAnalytics();
    auto o = OverlayCanvas::Build();
    Frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + std::string(c.cancelable ? " cancelable" : " forced"));
        // Event counts and opened URLs must start from zero in each case. The platform is set
        // after the reset so that the reset cannot undo it.
        services::CloudClient::Default().Reset();
        device::Application::Reset();
        device::Application::SetPlatform(c.platform);
        o.canvas->ShowForceUpdatePopUp(c.cancelable);
        EXPECT_TRUE(o.updatePopUp->activeSelf());
        EXPECT_EQ(o.cancelUpdate->activeSelf(), c.cancelable);
        EXPECT_EQ(EventCount("ForceUpdate", "Shown"), 1);
        // The click handler is invoked directly, so the second press works even after a cancelable
        // pop-up has closed. Each press logs an event and opens the store, which makes two URLs.
        for (int press = 1; press <= 2; ++press) {
            o.updateButton->onClick.Invoke();
            EXPECT_EQ(EventCount("ForceUpdate", c.action), press);
        }
        ASSERT_EQ(device::Application::openedUrls().size(), 2u);
        EXPECT_EQ(device::Application::openedUrls()[0], c.store);
        EXPECT_EQ(o.updatePopUp->activeSelf(), c.upAfterPress);
        // A forced pop-up is still up here; left that way, the next case could not show that
        // ShowForceUpdatePopUp opened it.
        o.updatePopUp->SetActive(false);
    }
}

TEST_F(SharedCanvasTest, PushImageDialogOpensHidesTheBannerAndClearsItsFlagWhenClosed) {
    auto o = OverlayCanvas::Build();
    Frames(1);
    auto& ads = services::AdsClient::Default();
    // The banner is put up first, directly at the client, so that finding it hidden later proves
    // the dialog did it. The later request goes through AdsManager, which is what holds the banner
    // back while the dialog is open.
    ads.ShowBanner(services::AdPosition::Top);
    // Four bytes for each pixel: 400 * 200 * 4 = 320000.
    auto picture = std::make_shared<ui::Texture>(ui::Texture{400, 200, std::vector<std::uint8_t>(400 * 200 * 4)});

    o.canvas->ShowPushToImageDialog(picture, "market://details?id=com.example.app");
    EXPECT_TRUE(o.canvas->IsPushToImageOpened());
    EXPECT_TRUE(o.imageDialog->gameObject().activeSelf());
    EXPECT_FALSE(ads.bannerVisible());
    EXPECT_EQ(o.imageDialog->Url(), "market://details?id=com.example.app");
    auto& preview = *o.imageDialog->previewImage;
    EXPECT_EQ(preview.texture(), picture);
    auto* rect = preview.gameObject().GetComponent<ui::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // The preview takes the picture's size in pixels and is then scaled by the same factor on both
    // axes, which keeps the 2:1 shape.
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{400, 200}));
    EXPECT_FLOAT_EQ(preview.transform().localScale().x, 0.4255f);
    EXPECT_FLOAT_EQ(preview.transform().localScale().y, 0.4255f);

    // The banner stays hidden while the dialog is open.
    Orvanta::AdsManager::Instance().ShowBanner(services::AdPosition::Top);
    EXPECT_FALSE(ads.bannerVisible());

    // Following the link also closes the dialog, and with it the canvas's flag is cleared.
    o.imageDialog->OpenLink();
    EXPECT_FALSE(o.canvas->IsPushToImageOpened());
    EXPECT_FALSE(o.imageDialog->gameObject().activeSelf());
    ASSERT_EQ(device::Application::openedUrls().size(), 1u);
    EXPECT_EQ(device::Application::openedUrls()[0], "market://details?id=com.example.app");
}

TEST_F(SharedCanvasTest, ClosingThePushImageDialogAnyOtherWayClearsTheFlag) {
    auto o = OverlayCanvas::Build();
    Frames(1);
    // A null picture is accepted: the dialog still counts as opened.
    o.canvas->ShowPushToImageDialog(nullptr, "https://example.com");
    EXPECT_TRUE(o.canvas->IsPushToImageOpened());
    // Deactivating the object bypasses OpenLink, so the flag has to be cleared by the deactivation
    // itself and no URL may be opened.
    o.imageDialog->gameObject().SetActive(false);
    EXPECT_FALSE(o.canvas->IsPushToImageOpened());
    EXPECT_TRUE(device::Application::openedUrls().empty());
}

TEST_F(SharedCanvasTest, ShowMessageDialogActivatesAndFillsTheDialog) {
    auto o = OverlayCanvas::Build();
    Frames(1);
    // No callback is given for the second button, so that button is hidden even though it has a
    // label, "Cancel".
    o.canvas->ShowMessageDialog("Title", "Body", [](engine::GameObject&) {}, nullptr, "OK", "Cancel");
    EXPECT_TRUE(o.dialog->gameObject().activeSelf());
    EXPECT_EQ(o.title->text(), "Title");
    EXPECT_EQ(o.content->text(), "Body");
    EXPECT_EQ(o.positiveLabel->text(), "OK");
    EXPECT_FALSE(o.negativeButton->gameObject().activeSelf());
}

TEST_F(SharedCanvasTest, SceneLoadingReachesTheFrameRateWatcher) {
    auto o = OverlayCanvas::Build();
    o.canvas->SetSceneLoading(true);
    EXPECT_TRUE(o.monitor->isSceneLoading);
    o.canvas->SetSceneLoading(false);
    EXPECT_FALSE(o.monitor->isSceneLoading);
}

TEST_F(SharedCanvasTest, TheFirstCanvasKeepsItsRoleAcrossScenes) {
    auto first = OverlayCanvas::Build("First");
    EXPECT_EQ(SharedCanvas::Instance(), first.canvas);
    // The first canvas is already in the kept scene before any frame has run, which is what lets
    // it survive a scene change.
    EXPECT_EQ(&first.root->scene(), &engine->KeptScene());
    // Sets state on the first canvas, so that reading it back later shows the second canvas
    // neither replaced nor reset it.
    first.canvas->SetFPSWarningShown(true);
    OverlayCanvas::Build("Second");
    // The copy is looked for only after two frames, which give it time to remove itself.
    Frames(2);
    EXPECT_EQ(SharedCanvas::Instance(), first.canvas);
    EXPECT_EQ(engine::Engine::FindObject("Second"), nullptr);  // the copy removed itself
    EXPECT_TRUE(SharedCanvas::Instance()->FPSWarningShown());
    Frames(300, 1.0f / 60.0f);
    EXPECT_EQ(ui::GuiLabel::ThisFrame().size(), 1u);  // one counter, not two
}

} // namespace
