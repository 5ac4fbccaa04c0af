// Image push messages against a loopback server: what the player is shown for each kind of answer.
#include "shell/PushMessageActions.h"

#include "shell/SharedCanvas.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/web/WebTestFixture.h"

#include "tests/support/PngBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using Orvanta::PushMessageActions;
using services::PushMessage;

// Gives a real picture with four bytes per pixel. The cast comes before the multiplication, so the
// byte count is worked out in size_t and not in int.
std::string Png(int width, int height) {
    return testing_support::EncodePng(width, height, 4, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200));
}

// The overlay and the analytics object must exist before a message is handled, and the first frame
// lets their components start.
class PushImageTest : public shelltest::WebTest {
protected:
    PushImageTest() {
        overlay = shell_tests::OverlayCanvas::Build();
        facade = &shell_tests::AddAnalytics();
        Frames(1);
    }

    // The defaults describe a message that showed nothing; `width` stays 0 when the preview has no
    // texture.
    struct Shown {
        bool dialog = false;
        std::string link;
        int width = 0;
    };
    // Handles one message to its end and reports what the dialog holds. The dialog is hidden
    // first, because an earlier message may have left it open; its link and picture are not
    // cleared here.
    Shown Receive(const std::vector<std::pair<std::string, std::string>>& data) {
        overlay.imageDialog->gameObject().SetActive(false);
        actions.HandleMessage(*facade, PushMessage{std::nullopt, data});
        PumpIdle();
        Shown shown;
        shown.dialog = overlay.imageDialog->gameObject().activeSelf();
        shown.link = overlay.imageDialog->Url();
        if (auto texture = overlay.imageDialog->previewImage->texture()) shown.width = texture->width;
        return shown;
    }
    std::string ImageUrl(const std::string& path) const { return server.BaseUrl() + path; }

    shell_tests::OverlayCanvas overlay;
    Orvanta::FirebaseManager* facade = nullptr;
    PushMessageActions actions;
};

TEST_F(PushImageTest, TheDialogLeadsToTheAppsStoreLinkOnlyWhenTheMessageNamesOne) {
    server.SetReply("/pic.png", {200, Png(3, 2)});
    struct Case {
        const char* name;
        std::optional<std::string> appID;
        bool dialog;
        std::string link;
    };
    // An empty app is still a named one and gives a link with an empty id, while an absent one
    // gives no dialog at all. The last value is rejected because its ampersand would add a second
    // parameter to the store link.
    const Case cases[] = {
        {"with an app", "com.friend.app", true, "market://details?id=com.friend.app"},
        {"empty app", "", true, "market://details?id="},
        {"no app", std::nullopt, false, ""},
        {"not a package name", "com.x&id=evil", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Receive leaves the link alone, so it is emptied here; otherwise the link of an earlier
        // case would show up in the cases without a dialog.
        overlay.imageDialog->SetUrl("");
        std::vector<std::pair<std::string, std::string>> data{{"pushToImage", ImageUrl("/pic.png")}};
        if (c.appID) data.emplace_back("appID", *c.appID);
        const int requestsBefore = server.RequestCount();
        const Shown shown = Receive(data);
        EXPECT_EQ(shown.dialog, c.dialog);
        EXPECT_EQ(shown.link, c.link);
        if (c.dialog) {
            // The served picture is 3 by 2, so a width of 3 shows that the downloaded image
            // reached the preview.
            EXPECT_EQ(shown.width, 3);
            EXPECT_GT(services::AdsClient::Default().bannerHides(), 0);
            EXPECT_TRUE(overlay.canvas->IsPushToImageOpened());
        } else {
            EXPECT_EQ(server.RequestCount(), requestsBefore);  // nothing to show, nothing fetched
        }
    }
}

TEST_F(PushImageTest, AFailedOrOversizedDownloadLogsOneErrorAndShowsNothing) {
    // The four answers fail at different points: the status, the decoding, a side one pixel over
    // the limit, and a body one byte over the limit. Each message names a valid app, so the
    // picture alone is the cause.
    server.SetReply("/missing.png", {404, "no"});
    server.SetReply("/text.png", {200, "this is not a picture"});
    server.SetReply("/wide.png", {200, Png(PushMessageActions::kMaxImageSide + 1, 1)});
    server.SetReply("/heavy.png", {200, std::string(PushMessageActions::kMaxImageBytes + 1, 'x')});
    for (const char* path : {"/missing.png", "/text.png", "/wide.png", "/heavy.png"}) {
        SCOPED_TRACE(path);
        log.Clear();
        const Shown shown = Receive({{"pushToImage", ImageUrl(path)}, {"appID", "com.friend.app"}});
        EXPECT_FALSE(shown.dialog);
        EXPECT_FALSE(overlay.canvas->IsPushToImageOpened());
        // This holds across the whole loop, so the banner may be hidden only after a picture is
        // ready to show.
        EXPECT_EQ(services::AdsClient::Default().bannerHides(), 0);  // the banner is left alone
        EXPECT_EQ(log.Count("Error downloading image: "), 1) << log.Dump();
    }
}

} // namespace
