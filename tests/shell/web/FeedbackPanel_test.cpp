// The report forms against a recording loopback server: what is posted and what each outcome leaves.
#include "shell/FeedbackPanel.h"

#include "platform/text/Sha256.h"
#include "platform/ui/Canvas.h"
#include "shell/MakerHosts.h"
#include "shell/SendProblemPanel.h"
#include "shell/SendSuggestionPanel.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/web/WebTestFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Orvanta::FeedbackPanel;
using Orvanta::MakerHosts;

// Scripts each device value that goes into a report, so that a posted body can be compared byte
// for byte. The field and send pointers refer to the panel added last.
class FeedbackPanelTest : public shelltest::WebTest {
protected:
    FeedbackPanelTest() {
        overlay = shell_tests::OverlayCanvas::Build();
        analytics = &shell_tests::AddAnalytics();
        MakerHosts::SetFeedbackHost(server.BaseUrl());
        // The memory figures are static, one set per panel class. Clearing them makes each test
        // read its own source instead of figures cached by an earlier one.
        Orvanta::SendProblemPanel::memory = {};
        Orvanta::SendSuggestionPanel::memory = {};
        device::Application::SetVersion("2.3.4");
        device::SystemInfo::SetOperatingSystem("Android OS 14");
        device::SystemInfo::SetDeviceModel("Pixel 8");
        device::SystemInfo::SetDeviceUniqueIdentifier("device-123");
        device::Locale::SetLocaleText("ar_SA.UTF-8");
        device::NetworkInterfaces::SetScripted(std::vector<device::NetworkInterface>{
            {"lo", true, {{device::AddressFamily::IPv4, "127.0.0.1"}}}});
        // The process id in the name keeps test processes that run side by side from sharing the
        // file.
        meminfo = std::filesystem::temp_directory_path() / ("feedback-meminfo-" + std::to_string(::getpid()));
        // The figures are in kB: 6 * 1024 * 1024 kB is 6 GB in total and 2 GB is available, which
        // leaves the 4 GB reported as used.
        std::ofstream(meminfo) << "MemTotal: " << 6L * 1024 * 1024 << " kB\nMemAvailable: " << 2L * 1024 * 1024 << " kB\n";
        device::MemoryInfo::SetSource(meminfo);
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::FCM_TOKEN, "push-token");
        server.SetReply(std::string(FeedbackPanel::kFeedbackPath), {200, R"({"status":"success"})"});
    }
    // The feedback host is static, so it is put back before the next test; the base class still
    // owns the server at this point.
    ~FeedbackPanelTest() override {
        MakerHosts::Reset();
        std::filesystem::remove(meminfo);
    }

    // Builds the form by hand under the overlay root. The field and the button are assigned right
    // after AddComponent and before the first frame, so the panel's frame code finds both in
    // place.
    template <class Panel>
    Panel& AddPanel() {
        auto& object = engine::GameObject::Create("Panel", &overlay.root->transform());
        field = &engine::GameObject::Create("Message", &object.transform()).AddComponent<ui::InputField>();
        send = &engine::GameObject::Create("Send", &object.transform()).AddComponent<ui::Button>();
        auto& panel = object.AddComponent<Panel>();
        panel.m_TextField = field;
        panel.submtButton = send;
        Frames(1);
        return panel;
    }
    // Counts the events named "Feedback" held by the shared cloud client. A test that sends
    // several reports has to reset that client to get a count per report.
    int FeedbackEvents() const {
        int n = 0;
        for (const auto& e : services::CloudClient::Default().events()) n += e.name == "Feedback";
        return n;
    }

    shell_tests::OverlayCanvas overlay;
    Orvanta::FirebaseManager* analytics = nullptr;
    std::filesystem::path meminfo;
    ui::InputField* field = nullptr;
    ui::Button* send = nullptr;
};

TEST_F(FeedbackPanelTest, TheReportIsTheOrderedDeviceDescriptionWithTheTrimmedText) {
    device::Application::SetPlatform(device::RuntimePlatform::Android);
    auto& panel = AddPanel<Orvanta::SendProblemPanel>();
    // Blanks surround the word on both sides, including a tab and line breaks; the expected
    // message is the bare "hello".
    field->SetText(" \t hello  \n");
    panel.SendFeedback();
    ASSERT_TRUE(PumpIdle());
    ASSERT_EQ(server.RequestCount(), 1);
    const auto request = server.Requests().front();
    // The user id is a hash over a fixed label, a line break and the device identifier. The same
    // value is expected at the top level and inside "info".
    const std::string id = text::Sha256Hex("Dunesprint feedback device\ndevice-123");
    // Comparing the whole string also pins the member order: "type" comes last, after "user_ip",
    // although the members before it are in alphabetical order.
    EXPECT_EQ(request.body,
              R"({"PN_Token":"push-token","app_name":"com.orvanta.dunesprint.Android","app_version":"2.3.4","country":"SA",)"
              R"("device_type":"Pixel 8","info":{"countryCode":"SA","user_id":")" + id +
              R"(","storage":{"freeDiskSpace":"2 GB","totalDiskSpace":"6 GB","usedDiskSpace":"4 GB"}},"message":"hello",)"
              R"("os_version":"Android OS 14","user_id":")" + id + R"(","user_ip":"127.0.0.1","type":"problem"})");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.HeaderCount("Content-Type"), 1);
    EXPECT_EQ(request.HeaderCount("Authorization"), 0);
    // The raw device identifier must not leave the device; only its hash may be in the body.
    EXPECT_EQ(request.body.find("device-123"), std::string::npos);
}

TEST_F(FeedbackPanelTest, ACultureWithoutRegionOrNoNetworkStillSends) {
    device::Locale::SetLocaleText("C.UTF-8");
    device::NetworkInterfaces::SetScripted(std::vector<device::NetworkInterface>{{"eth0", false, {{device::AddressFamily::IPv4, "10.0.0.2"}}}});
    auto& panel = AddPanel<Orvanta::SendSuggestionPanel>();
    field->SetText("idea");
    panel.SendFeedback();
    ASSERT_TRUE(PumpIdle());
    ASSERT_EQ(server.RequestCount(), 1);
    const std::string body = server.Requests().front().body;
    EXPECT_NE(body.find(R"("country":"Unknown")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("user_ip":"No Network Adapters with an IPv4 address in the system!")"), std::string::npos);
    EXPECT_NE(body.find(R"("type":"suggestion")"), std::string::npos);

    // Now listing the interfaces fails outright, which must not stop the report either.
    device::NetworkInterfaces::SetFailure("no netlink");
    field->SetText("again");
    // The first report was accepted and closed the form, so it has to be shown again before a
    // second one can be sent.
    panel.gameObject().SetActive(true);
    panel.SendFeedback();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(server.RequestCount(), 2);
}

// Any outcome but success has to keep the typed text and leave the form open, so the player can
// try again without retyping.
TEST_F(FeedbackPanelTest, OnlyATakenReportClearsAndClosesTheForm) {
    struct Case {
        const char* name;
        shelltest::Reply reply;
        bool refused;  // nothing listens
        bool taken;
    };
    const Case cases[] = {
        {"200", {200, "{}"}, false, true},
        {"500", {500, "down"}, false, false},
        {"400", {400, "bad"}, false, false},
        {"refused", {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cloud client, the log and the dialog outlive a case. Left as they were, an event or
        // a dialog from one case would be counted in the next.
        services::CloudClient::Default().Reset();
        log.Clear();
        overlay.dialog->gameObject().SetActive(false);
        server.SetReply(std::string(FeedbackPanel::kFeedbackPath), c.reply);
        // The refused case replaces the host by a port without a listener; the other cases must
        // set the server's address again, because the host is static.
        MakerHosts::SetFeedbackHost(c.refused ? "http://127.0.0.1:" + std::to_string(shelltest::UnusedPort()) : server.BaseUrl());
        auto& panel = AddPanel<Orvanta::SendProblemPanel>();
        field->SetText("it broke");
        panel.SendFeedback();
        // Sending is flagged as soon as SendFeedback returns, but the button is checked one frame
        // later, once the panel has had its update.
        EXPECT_TRUE(panel.IsSending());
        Frames(1);
        EXPECT_FALSE(send->interactable());  // one report at a time
        ASSERT_TRUE(PumpIdle());
        EXPECT_EQ(field->text(), c.taken ? "" : "it broke");
        EXPECT_EQ(panel.gameObject().activeSelf(), !c.taken);
        EXPECT_EQ(FeedbackEvents(), c.taken ? 1 : 0);
        EXPECT_EQ(overlay.dialog->gameObject().activeSelf(), !c.taken);  // the player is told
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Feedback not sent: "), !c.taken);
        // Removes the panel before the next case adds its own; the extra frame lets the deferred
        // destruction happen.
        engine::Engine::Destroy(&panel.gameObject());
        Frames(1);
    }
}

TEST_F(FeedbackPanelTest, HidingTheFormWhileSendingKeepsTheTextAndCountsNothing) {
    // The held answer keeps the request open, so the form can be hidden at a moment when the send
    // is certainly unfinished.
    server.SetReply(std::string(FeedbackPanel::kFeedbackPath), {200, "{}", /*hold=*/true});
    auto& panel = AddPanel<Orvanta::SendProblemPanel>();
    field->SetText("slow");
    panel.SendFeedback();
    Frames(1);
    panel.gameObject().SetActive(false);
    server.Release();
    // The result is not asserted, since what matters is the state left behind: even a 200 that
    // arrives now may neither clear the text nor count an event.
    PumpIdle();
    EXPECT_EQ(field->text(), "slow");
    EXPECT_EQ(FeedbackEvents(), 0);
    // Showing the form again must not leave it stuck in the sending state: the text is still
    // there, so the button has to work.
    panel.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(send->interactable());
}

TEST_F(FeedbackPanelTest, SendIsUsableOnlyForTextThatIsNotBlank) {
    AddPanel<Orvanta::SendProblemPanel>();
    // The third text is a multi-byte Unicode space followed by a tab, so a check for ASCII blanks
    // alone would wrongly enable the button.
    const std::pair<const char*, bool> texts[] = {{"", false}, {"   ", false}, {"\xE2\x80\x83\t", false}, {" x ", true}};
    for (const auto& [text, usable] : texts) {
        SCOPED_TRACE(text);
        field->SetText(text);
        Frames(1);
        EXPECT_EQ(send->interactable(), usable);
    }
}

TEST_F(FeedbackPanelTest, TheMemoryFiguresAreReadOnceAndAFailureReadsZero) {
    // The failure outranks the meminfo file set up by the fixture, and the report still goes out
    // with "0 GB" in all three places.
    device::MemoryInfo::SetFailure("plugin gone");
    auto& panel = AddPanel<Orvanta::SendSuggestionPanel>();
    field->SetText("x");
    panel.SendFeedback();
    ASSERT_TRUE(PumpIdle());
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_NE(server.Requests().front().body.find(R"("storage":{"freeDiskSpace":"0 GB","totalDiskSpace":"0 GB","usedDiskSpace":"0 GB"})"),
              std::string::npos);
    // A failed read counts as read too, so the zeros stay. The other panel class keeps its own
    // flag, which this send does not touch.
    EXPECT_TRUE(Orvanta::SendSuggestionPanel::memory.read);
    EXPECT_FALSE(Orvanta::SendProblemPanel::memory.read);
}

} // namespace
