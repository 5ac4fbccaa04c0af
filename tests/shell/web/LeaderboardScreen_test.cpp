/*
 * Drives the leaderboard screen through its activation: switching the object on starts a fetch,
 * and the answer is turned into rows under the scroll content. Show serves one answer, toggles the
 * screen and waits, and Rows then collects what is left under the content object. The tests check
 * the row limit, the request headers, how bad answers leave earlier rows in place, and that hiding
 * the screen drops a running fetch. Old rows are destroyed at the end of a frame, so rows are
 * counted after one more frame.
 */
#include "shell/LeaderboardScreen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "shell/SK_UI_LeaderboardItem.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/web/WebTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvanta::LeaderboardScreen;
using Orvanta::UserPrefsManager;
using shelltest::Reply;

const char* kRowTemplate = "UI/LeaderboardItem";

// Builds an answer with `entries` players named P0, P1 and so on, with points falling from 10000,
// so the list is already in rank order. `isMine` is the same for all of them.
std::string Board(int entries, bool isMine = false) {
    std::string body = R"({"status":"success","results":[)";
    for (int i = 0; i < entries; ++i) {
        // The comma goes before each entry but the first, so an empty board gives a valid empty
        // list.
        if (i) body += ",";
        body += R"({"name":"P)" + std::to_string(i) + R"(","points":)" + std::to_string(10000 - i) +
                R"(,"isMine":)" + (isMine ? "true" : "false") + "}";
    }
    return body + "]}";
}

// The screen is built inactive and is first switched on by a test, once a reply and the token are
// in place.
class LeaderboardScreenTest : public shelltest::WebTest {
protected:
    LeaderboardScreenTest() {
        UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer lb-token");
        // Rows are created by template name, so the test registers a bare row with just the four
        // parts the item component points to.
        engine->RegisterTemplate(kRowTemplate, [](engine::GameObject& root) {
            auto& item = root.AddComponent<SK_UI_LeaderboardItem>();
            item.placeText = &engine::GameObject::Create("Place", &root.transform()).AddComponent<ui::Text>();
            item.nameText = &engine::GameObject::Create("Name", &root.transform()).AddComponent<ui::Text>();
            item.pointsText = &engine::GameObject::Create("Points", &root.transform()).AddComponent<ui::Text>();
            item.youIndication = &engine::GameObject::Create("You", &root.transform());
        });
        // Holds activation back while the tree is incomplete. Otherwise the screen could be
        // activated before its prefab name and scroll view are assigned.
        engine->SuspendActivation();
        screenObject = &engine::GameObject::Create("Leaderboard");
        screenObject->SetActive(false);
        content = &engine::GameObject::Create("Content", &screenObject->transform());
        auto& scroll = screenObject->AddComponent<ui::ScrollRect>();
        scroll.SetContent(&content->transform());
        screen = &screenObject->AddComponent<LeaderboardScreen>();
        screen->leaderboardPrefab = kRowTemplate;
        screen->leaderboardScroll = &scroll;
        engine->ResumeActivation();
    }
    // Switching off first makes the next activation a real change, so a fetch starts even if the
    // screen was already showing.
    void Show(const std::string& body, int status = 200) {
        server.SetReply("/api/leaderboard", Reply{status, body});
        screenObject->SetActive(false);
        screenObject->SetActive(true);
        ASSERT_TRUE(PumpIdle());
        Frames(1);  // old rows go at the end of the frame
    }
    // Reads the rows from the scene and not from the screen's own list, so both can be compared.
    // Objects already marked for destruction are skipped, as they stay among the children until
    // the frame ends.
    std::vector<SK_UI_LeaderboardItem*> Rows() const {
        std::vector<SK_UI_LeaderboardItem*> rows;
        for (auto* child : content->transform().children())
            if (!child->gameObject().IsDestroying())
                if (auto* item = child->gameObject().GetComponent<SK_UI_LeaderboardItem>()) rows.push_back(item);
        return rows;
    }

    engine::GameObject* screenObject = nullptr;
    engine::GameObject* content = nullptr;
    LeaderboardScreen* screen = nullptr;
};

TEST_F(LeaderboardScreenTest, RowCountTable) {
    struct Case {
        // 25 entries are cut to 20 rows, exactly 20 fit, and 3 or 0 entries give that many rows
        // without padding.
        int entries;
        int rows;
    } cases[] = {{25, 20}, {20, 20}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        Show(Board(c.entries, true));
        auto rows = Rows();
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
        // The screen's own list must match the scene, so no row of the previous case may linger in
        // it.
        EXPECT_EQ(static_cast<int>(screen->spawnedItems().size()), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            // Places count from 1 while the names count from 0: the first row reads place 1, name
            // P0 and 10000 points.
            EXPECT_EQ(rows[i]->placeText->text(), std::to_string(i + 1));
            EXPECT_EQ(rows[i]->nameText->text(), "P" + std::to_string(i));
            EXPECT_EQ(rows[i]->pointsText->text(), std::to_string(10000 - i));
            EXPECT_FALSE(rows[i]->youIndication->activeSelf());  // the marker is never set
        }
    }
}

TEST_F(LeaderboardScreenTest, TheRequestCarriesTheStoredTokenAndTheAnswerIsLogged) {
    Show(Board(1));
    auto seen = server.Requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/leaderboard");
    EXPECT_EQ(seen.Header("Authorization"), "bearer lb-token");
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Authentication Success: " + Board(1)));
}

// A refused or unreadable answer must not empty the board. The whole answer is rejected even if
// just one member has the wrong type.
TEST_F(LeaderboardScreenTest, BadAnswersKeepThePreviousRows) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* error;
    } cases[] = {
        {"server error", 500, Board(2), "Authentication Failed: "},
        {"garbage", 200, "not json", "cannot be read"},
        {"points beyond 32 bits", 200, R"({"results":[{"name":"x","points":3000000000}]})", "cannot be read"},
        {"points as text", 200, R"({"results":[{"name":"x","points":"5"}]})", "cannot be read"},
        {"results not a list", 200, R"({"results":{"name":"x"}})", "cannot be read"},
    };
    // Five rows are the starting point. The server error case serves two, so a wrongly accepted
    // board would change the count.
    Show(Board(5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Show(c.body, c.status);
        EXPECT_EQ(Rows().size(), 5u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << log.Dump();
    }
}

TEST_F(LeaderboardScreenTest, ShowingItAgainReplacesTheRows) {
    Show(Board(5));
    auto before = Rows();
    Show(Board(2));
    auto after = Rows();
    ASSERT_EQ(after.size(), 2u);
    for (auto* row : after)
        for (auto* old : before) EXPECT_NE(row, old);
}

// A null name and an absent one both give a row with empty text, and an answer without "results"
// counts as an empty board, which clears the rows instead of keeping them.
TEST_F(LeaderboardScreenTest, MissingMembersReadAsEmpty) {
    Show(R"({"status":"success","results":[{"name":null,"points":7},{"points":1}]})");
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->nameText->text(), "");
    EXPECT_EQ(rows[0]->pointsText->text(), "7");
    Show(R"({"status":"success"})");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(LeaderboardScreenTest, HidingTheScreenAbandonsTheFetch) {
    server.SetReply("/api/leaderboard", Reply{200, Board(3), true});
    screenObject->SetActive(true);
    // Waits until the server has the request, so the screen is hidden during the fetch and not
    // before it.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1; }));
    screenObject->SetActive(false);
    server.Release();
    // Gives a late answer several frames to arrive. Neither rows nor a success or failure line may
    // come from it.
    Frames(5);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(log.Contains("Authentication"));
}

} // namespace
