/*
 * Builds the first scene with AddOverlayAndSignIn and checks the result through the names and
 * paths a player's clicks would reach. The shared canvas and the sign-in manager must outlive
 * scene changes and stay single when their scene loads again. The popup and dialog tests click by
 * path, which covers the wiring between buttons and methods. The last test does the same for the
 * upscaler switch on a camera.
 */
#include "shell/OverlayAndSignIn.h"

#include "platform/engine/Engine.h"
#include "platform/services/CloudClient.h"
#include "platform/services/Upscaler.h"
#include "platform/ui/GuiLabel.h"
#include "platform/ui/UiDriver.h"
#include "shell/AuthManager.h"
#include "shell/SGSR2_Controller.h"
#include "shell/SharedCanvas.h"
#include "shell/WebServiceClient.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::SharedCanvas;
using ui::UiDriver;

class OverlayAndSignInTest : public shell_tests::ShellTest {
protected:
    OverlayAndSignInTest() {
        // Nothing polls the web client here; the address points nowhere all the same.
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        // The builder runs on each load of scene 0, so a second load tries to add the services
        // again.
        engine->RegisterScene(0, "SplashScreenScene", [](engine::Scene& s) { Orvanta::AddOverlayAndSignIn(s); });
        engine->RegisterScene(1, "Main Menu", [](engine::Scene&) {});
        engine->LoadScene(0);
        Frames(2);
        // Drops the labels drawn during setup, so a test that finds some knows they are new.
        ui::GuiLabel::Clear();
    }
};

TEST_F(OverlayAndSignInTest, TheServicesSurviveSceneLoadsOnTheirOwnObjects) {
    ASSERT_NE(SharedCanvas::Instance(), nullptr);
    ASSERT_NE(Orvanta::AuthManager::Instance(), nullptr);
    // Separate objects, so removing one service as a duplicate cannot take the other with it.
    EXPECT_NE(&SharedCanvas::Instance()->gameObject(), &Orvanta::AuthManager::Instance()->gameObject());
    engine->LoadScene(1);
    Frames(2);
    EXPECT_NE(SharedCanvas::Instance(), nullptr);
    EXPECT_NE(Orvanta::AuthManager::Instance(), nullptr);
    EXPECT_FALSE(ui::GuiLabel::LastFrame().empty());  // the counter draws in every scene
}

TEST_F(OverlayAndSignInTest, LoadingTheFirstSceneAgainKeepsOneOfEach) {
    // The pointers are kept to show that the first instances stay and the newcomers go, not the
    // reverse.
    auto* canvas = SharedCanvas::Instance();
    auto* auth = Orvanta::AuthManager::Instance();
    engine->LoadScene(0);
    // Extra frames give the surplus objects time to be removed before they are counted.
    Frames(3);
    EXPECT_EQ(SharedCanvas::Instance(), canvas);
    EXPECT_EQ(Orvanta::AuthManager::Instance(), auth);
    EXPECT_EQ(engine::Engine::FindAll<SharedCanvas>().size(), 1u);
    EXPECT_EQ(engine::Engine::FindAll<Orvanta::AuthManager>().size(), 1u);
}

TEST_F(OverlayAndSignInTest, TheForcedUpdateButtonsAreWired) {
    // The argument decides whether the player may cancel: true offers the button, false hides it.
    SharedCanvas::Instance()->ShowForceUpdatePopUp(true);
    EXPECT_TRUE(UiDriver::Click("SharedCanvas/ForceUpdatePopUp/Cancel"));
    EXPECT_FALSE(UiDriver::Find("SharedCanvas/ForceUpdatePopUp")->activeSelf());

    SharedCanvas::Instance()->ShowForceUpdatePopUp(false);
    EXPECT_FALSE(UiDriver::Find("SharedCanvas/ForceUpdatePopUp/Cancel")->activeSelf());
    EXPECT_TRUE(UiDriver::Click("SharedCanvas/ForceUpdatePopUp/Update"));
    // Update opens the link but leaves the popup up, so a forced update cannot be dismissed this
    // way.
    EXPECT_TRUE(UiDriver::Find("SharedCanvas/ForceUpdatePopUp")->activeSelf());
    EXPECT_EQ(device::Application::openedUrls().size(), 1u);
}

TEST_F(OverlayAndSignInTest, TheMessageDialogIsWired) {
    int pressed = 0;
    SharedCanvas::Instance()->ShowMessageDialog("Title", "Text", [&](engine::GameObject&) { ++pressed; }, nullptr,
                                                "OK", "");
    Frames(20);
    EXPECT_EQ(UiDriver::TextOf("SharedCanvas/MessageDialog/Positive"), "OK");
    EXPECT_TRUE(UiDriver::Click("SharedCanvas/MessageDialog/Positive"));
    EXPECT_FALSE(UiDriver::Click("SharedCanvas/MessageDialog/Negative"));  // hidden
    // About a third of a second, longer than the closing animation.
    Frames(20);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(UiDriver::Find("SharedCanvas/MessageDialog")->activeSelf());
}

TEST_F(OverlayAndSignInTest, ThePushImageOpensItsLinkWhenClicked) {
    SharedCanvas::Instance()->ShowPushToImageDialog(nullptr, "https://example.com/offer");
    EXPECT_TRUE(UiDriver::Click("SharedCanvas/PushToImageDialog/Preview"));
    ASSERT_EQ(device::Application::openedUrls().size(), 1u);
    EXPECT_EQ(device::Application::openedUrls()[0], "https://example.com/offer");
    // Following the link also closes the dialog.
    EXPECT_FALSE(SharedCanvas::Instance()->IsPushToImageOpened());
    SharedCanvas::Instance()->ShowPushToImageDialog(nullptr, "https://example.com/offer");
    EXPECT_TRUE(UiDriver::Click("SharedCanvas/PushToImageDialog/Close"));
    EXPECT_FALSE(SharedCanvas::Instance()->IsPushToImageOpened());
    // Still the one address from the first click; Close opens nothing.
    EXPECT_EQ(device::Application::openedUrls().size(), 1u);
}

TEST_F(OverlayAndSignInTest, TheUpscalerSwitchSitsOnACamera) {
    auto& camera = engine::GameObject::Create("Main Camera");
    Orvanta::AddUpscalerSwitch(camera);
    auto* upscaler = camera.GetComponent<services::Upscaler>();
    ASSERT_NE(upscaler, nullptr);
    ASSERT_NE(camera.GetComponent<Orvanta::SGSR2_Controller>(), nullptr);
    Frames(1);
    EXPECT_FALSE(upscaler->IsOn());
    // Eleven seconds at twelve frames per second, 132 frames in all: a lasting low rate that makes
    // the controller switch the upscaler on.
    Seconds(11.0f, 1.0f / 12.0f);
    EXPECT_TRUE(upscaler->IsOn());
}

} // namespace
