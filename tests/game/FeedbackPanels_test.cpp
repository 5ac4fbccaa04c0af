// The problem form on the overlay canvas as a player uses it, against the web service stand-in.
#include "game/FeedbackPanels.h"

#include "apps/dunesprint-web/FeedbackStore.h"
#include "apps/dunesprint-web/WebServiceStandIn.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Canvas.h"
#include "platform/text/Shaping.h"
#include "platform/ui/UiDriver.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"
#include "shell/FirebaseManager.h"
#include "shell/MakerHosts.h"
#include "shell/OverlayAndSignIn.h"
#include "shell/PushToFeedbackHandler.h"
#include "shell/SendProblemPanel.h"
#include "shell/SharedCanvas.h"
#include "tests/shell/ShellTest.h"

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using ui::UiDriver;

// The buttons and the text field of the form are reached by adding to this path.
constexpr const char* kForm = "SharedCanvas/SendProblemPanel";

class ProblemFormTest : public shell_tests::ShellTest {
protected:
    // The service has to be running before its port is read for the address, and both hosts must
    // point at it before the panels are added, so that no request goes anywhere else.
    ProblemFormTest() {
        // The process id keeps test processes that run at the same time out of each other's
        // database.
        dir = std::filesystem::temp_directory_path() / ("feedback-form-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        webservice::StandInOptions options;
        options.databasePath = (dir / "web.sqlite").string();
        service = std::make_unique<webservice::WebServiceStandIn>(options);
        // EXPECT, because an ASSERT returns from the function and a constructor does not allow
        // that.
        EXPECT_TRUE(service->Start().ok);
        const std::string url = "http://127.0.0.1:" + std::to_string(service->Port());
        Orvanta::MakerHosts::SetConfigHost(url);
        Orvanta::MakerHosts::SetFeedbackHost(url);
        engine->AddSystem(webSystem);
        engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>();
        game::AddShellPanels(Orvanta::AddOverlayCanvas());
        Frames(1);
    }
    // The engine belongs to the base class and outlives webSystem, so the system is taken out
    // before it is destroyed. The service goes before the folder that holds its database.
    ~ProblemFormTest() override {
        engine->RemoveSystem(webSystem);
        Orvanta::MakerHosts::Reset();
        service.reset();
        std::filesystem::remove_all(dir);
    }
    // Runs frames until no request is in flight. The 500 rounds are a limit, so a request that
    // never ends fails the test's checks and does not hang it. The last two frames let the panels
    // act on the answer.
    void PumpIdle() {
        for (int i = 0; i < 500 && web::WebClient::Default().InFlight() > 0; ++i) {
            web::WebClient::Default().WaitForActivity(10);
            Frames(1);
        }
        Frames(2);
    }
    // Reads the database file through a store of its own, not through the service. A store that
    // cannot be opened or read gives an empty list, which the size check then reports.
    std::vector<webservice::FeedbackEntry> Stored() {
        std::string error;
        auto store = webservice::FeedbackStore::Open((dir / "web.sqlite").string(), error);
        if (!store) return {};
        return store->Reports().value_or(std::vector<webservice::FeedbackEntry>{});
    }
    bool FormOpen() const { return UiDriver::Find(kForm)->activeSelf(); }

    std::filesystem::path dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
    web::WebSystem webSystem;
};

// Follows one report from the text field through the web request into the database. Send must
// refuse an empty message, and the spaces around the typed text must be gone from what is stored.
TEST_F(ProblemFormTest, AReportTypedIntoTheFormReachesTheServiceDatabase) {
    ASSERT_NE(Orvanta::PushToFeedbackHandler::Instance(), nullptr);
    Orvanta::PushToFeedbackHandler::Instance()->OpenFeedbackForm();
    Frames(1);
    EXPECT_FALSE(UiDriver::Click(std::string(kForm) + "/Send"));  // nothing typed yet
    ASSERT_TRUE(UiDriver::Type(std::string(kForm) + "/Message", "  the car flips at the plaza  "));
    // Gives the form a frame to take in the typed text before Send is clicked.
    Frames(1);
    ASSERT_TRUE(UiDriver::Click(std::string(kForm) + "/Send"));
    PumpIdle();

    EXPECT_FALSE(FormOpen());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, "problem");
    EXPECT_EQ(stored[0].message, "the car flips at the plaza");
}

// The service is stopped after the addresses were set, so the form sends to a port where nothing
// answers. The message must survive that, along with a dialog and an error in the log.
TEST_F(ProblemFormTest, WithTheServiceDownTheFormKeepsTheTextAndTellsThePlayer) {
    service->Stop();
    Orvanta::PushToFeedbackHandler::Instance()->OpenFeedbackForm();
    ASSERT_TRUE(UiDriver::Type(std::string(kForm) + "/Message", "lost?"));
    Frames(1);
    ASSERT_TRUE(UiDriver::Click(std::string(kForm) + "/Send"));
    PumpIdle();

    EXPECT_TRUE(FormOpen());
    EXPECT_EQ(UiDriver::TextOf(std::string(kForm) + "/Message"), "lost?");
    ASSERT_TRUE(UiDriver::Find("SharedCanvas/MessageDialog")->activeSelf());
    // The label holds shaped Arabic, whose characters differ from those typed here, so the
    // expected words are shaped the same way before the search.
    EXPECT_NE(UiDriver::TextOf("SharedCanvas/MessageDialog/Content").find(text::Shape("نصك محفوظ")), std::string::npos);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Feedback not sent: "));
    // Dismissed, the form is still there to try again.
    ASSERT_TRUE(UiDriver::Click("SharedCanvas/MessageDialog/Positive"));
    // A click that succeeds shows that Send was enabled again after the failure.
    EXPECT_TRUE(UiDriver::Click(std::string(kForm) + "/Send"));
}

// The buttons stand on a canvas of their own while the panels belong to the shared overlay, so
// each case crosses from one to the other.
TEST_F(ProblemFormTest, TheMenuButtonsOpenTheOverlayPanelsAndTheShareSheet) {
    engine::GameObject& options = engine::GameObject::Create("Options");
    options.AddComponent<ui::Canvas>();
    game::AddFeedbackButtons(options);
    Frames(1);
    const struct {
        const char* button;
        const char* panel;
    } cases[] = {
        {"RateButton", "SharedCanvas/RateGamePanel"},
        {"ProblemButton", "SharedCanvas/SendProblemPanel"},
        {"SuggestionButton", "SharedCanvas/SendSuggestionPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Checked before the click, so the panel is known to have been opened by this button.
        ASSERT_FALSE(UiDriver::Find(c.panel)->activeSelf());
        ASSERT_TRUE(UiDriver::Click(std::string("Options/Feedback/") + c.button));
        Frames(1);
        EXPECT_TRUE(UiDriver::Find(c.panel)->activeSelf());
        ASSERT_TRUE(UiDriver::Click(std::string(c.panel) + "/Close"));  // an open panel covers the menu
        Frames(1);
    }
    // The share sheet is shared by the whole process; without a reset, requests from earlier tests
    // would be counted.
    services::ShareSheet::Default().Reset();
    ASSERT_TRUE(UiDriver::Click("Options/Feedback/ShareButton"));
    ASSERT_EQ(services::ShareSheet::Default().requests().size(), 1u);
    EXPECT_EQ(services::ShareSheet::Default().requests()[0].subject, "Dunesprint");
}

} // namespace
