/*
 * Puts a player in a room with scripted peers and reads back what the screen shows: score lines,
 * ping, the room dialog and the join and leave messages. A peer enters through the test client,
 * gets a car, and that car is announced to the gameplay manager by a remote call. The HUD then
 * builds its lines from the registered cars as frames run, so the score tests step frames between
 * a change and its check. Room callbacks and dialog activation take effect at once, and those
 * checks need no frame.
 */
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UICanvasManager.h"
#include "online/RoomDetailsDialog.h"
#include "online/SK_LatencyText.h"
#include "online/SK_UI_NetworkPlayerEndScore.h"
#include "online/SK_UI_NetworkPlayerScore.h"
#include "platform/engine/Engine.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/RectTransform.h"
#include "tests/online/OnlineTest.h"

#include <gtest/gtest.h>

namespace online_test {
namespace {

class RoomPresentationTest : public OnlineTest {
protected:
    // The multiplayer flag, the player's property and the name are in place before the race
    // starts, and two frames then pass before a test looks at the HUD.
    void SetUp() override {
        SK_API::SetMultiplayer(true);
        client->me.customProperties["pNr"] = std::uint8_t{0};
        SK_API::SetPlayerName("Me");
        StartRace();
        Frames(2);
    }
    // A peer's car, registered as the room's cache would, with its banked points.
    SK_PlayerManager& Peer(int actor, const std::string& nick, float points) {
        // The player joins before the car is made, so a lookup of the car's owner already finds
        // the nickname.
        client->Join(actor, nick);
        // Actor 2 gets view 2001. One car per actor: a second call for the same actor would reuse
        // the id.
        const int view = actor * 1000 + 1;
        engine::GameObject* car =
            client->InstantiateFor(actor, "Player Cars/Sandviper", view, {actor * 10.0f, 0.5f, 40.0f});
        EXPECT_NE(car, nullptr);
        client->Deliver(actor, Manager().GetComponent<net::NetworkView>()->viewId(), "NetworkPlayerSpawned",
                        {std::int32_t{view}});
        auto& scorer = *car->GetComponent<SK_PlayerManager>();
        scorer.n_totalDriftPoints = points;  // as its stream said
        return scorer;
    }
    // Finds the line by the car it points at, skipping emptied references. Gives null when no line
    // matches or the match is of another line type. Call it while the car still exists, and keep
    // the result for checks made after the player leaves.
    template <class Line>
    Line* LineOf(const std::vector<engine::Ref<SK_UI_NetworkPlayerLine>>& lines, const SK_PlayerManager* player) {
        for (const auto& line : lines)
            if (line && line->player.Get() == player) return dynamic_cast<Line*>(line.Get());
        return nullptr;
    }
    SK_UICanvasManager& Hud() { return *SK_UICanvasManager::Instance(); }
    Orvanta::RoomDetailsDialog* Dialog() {
        engine::Transform* t = Hud().transform().root().Find("RoomDetailsDialog");
        return t ? t->gameObject().GetComponent<Orvanta::RoomDetailsDialog>() : nullptr;
    }
};

TEST_F(RoomPresentationTest, LiveLinesShowEveryPlayerInPointsOrder) {
    Manager().currentPlayerCar->totalDriftPoints = 300.0f;
    SK_PlayerManager& low = Peer(2, "Low", 100.0f);
    // The lower score is added first, so joining order cannot pass for points order: 500.5, 300
    // and 100 must give places 1, 2 and 3. The half point also pins the rounding, as 500.5 must
    // read 501.
    SK_PlayerManager& high = Peer(3, "High", 500.5f);
    Frames(3);
    ASSERT_EQ(Hud().allNetworkPlayerScores.size(), 3u);
    auto* highLine = LineOf<SK_UI_NetworkPlayerScore>(Hud().allNetworkPlayerScores, &high);
    auto* lowLine = LineOf<SK_UI_NetworkPlayerScore>(Hud().allNetworkPlayerScores, &low);
    auto* mine = LineOf<SK_UI_NetworkPlayerScore>(Hud().allNetworkPlayerScores, Manager().currentPlayerCar.Get());
    ASSERT_TRUE(highLine && lowLine && mine);
    EXPECT_EQ(highLine->playerPlace->text(), "1");
    EXPECT_EQ(highLine->playerName->text(), "High");
    EXPECT_EQ(highLine->playerScore->text(), "501");
    EXPECT_EQ(mine->playerPlace->text(), "2");
    EXPECT_EQ(mine->playerName->text(), "Me");
    EXPECT_EQ(lowLine->playerPlace->text(), "3");
    EXPECT_EQ(highLine->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(lowLine->transform().GetSiblingIndex(), 2);
}

TEST_F(RoomPresentationTest, APlayerWhoLeavesTakesCarAndLiveLineAway) {
    SK_PlayerManager& gone = Peer(2, "Gone", 100.0f);
    Frames(3);
    auto* live = LineOf<SK_UI_NetworkPlayerScore>(Hud().allNetworkPlayerScores, &gone);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->playerName->text(), "Gone");

    // Destroys the peer's car before the leave callback runs, so `gone` must not be read from here
    // on.
    client->Leave(2);
    Frames(2);
    EXPECT_EQ(net::NetworkView::Find(2001), nullptr);
    EXPECT_EQ(Manager().allNetworkPlayersInOrder.size(), 1u);
    // Red at once, still naming who left (its owner left the room a frame before its car went), gone
    // after five seconds.
    EXPECT_TRUE(live->gameObject().activeSelf());
    EXPECT_EQ(live->background->color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(live->playerName->text(), "Gone");
    // At 60 frames a second, 242 frames since the leave are just over 4 s, and the 70 that follow
    // make 312, or 5.2 s.
    Frames(60 * 4);
    EXPECT_TRUE(live->gameObject().activeSelf());
    Frames(60 * 1 + 10);
    EXPECT_FALSE(live->gameObject().activeSelf());
}

TEST_F(RoomPresentationTest, EndLinesShowBankedPlusPendingAndHideAtOnceWhenThePlayerLeaves) {
    SK_PlayerManager& gone = Peer(2, "Gone", 100.0f);
    Frames(3);
    // Points still pending when the race ends: 100 banked plus 20.4 gives 120.4, shown as 120.
    gone.n_currentDriftPoints = 20.4f;
    Manager().FinishRace();
    Frames(2);
    auto* end = LineOf<SK_UI_NetworkPlayerEndScore>(Hud().allNetworkPlayerEndScores, &gone);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->playerName->text(), "Gone");
    EXPECT_EQ(end->playerScore->text(), "120");
    client->Leave(2);
    Frames(2);
    EXPECT_FALSE(end->gameObject().activeSelf());
}

TEST_F(RoomPresentationTest, PingShowsMillisecondsInARoomOnly) {
    auto* ping = engine::Engine::FindFirst<SK_LatencyText>();
    ASSERT_NE(ping, nullptr);
    Frames(70);
    EXPECT_EQ(ping->GetComponent<ui::Text>()->text(), "85 Ms");
    // The network owned the client, so the fixture's bare pointer is cleared along with it. The
    // text is then refreshed by hand instead of waiting for its next update.
    net::Network::Use(nullptr);
    client = nullptr;
    ping->UpdateText();
    EXPECT_EQ(ping->GetComponent<ui::Text>()->text(), "");
}

TEST_F(RoomPresentationTest, InviteSharesTheRoomLinkWithoutLoggingThePassword) {
    // Name and password are set before the dialog is activated, because its texts are checked
    // straight after that.
    client->room.properties["password"] = std::string("s3cret");
    client->room.name = "Night Drift";
    auto* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->gameObject().SetActive(true);
    EXPECT_EQ(dialog->_roomNameText->text(), "Night Drift");
    EXPECT_EQ(dialog->_roomPasswordText->text(), "s3cret");
    // The share sheet is one shared instance, so requests left by earlier use are cleared before
    // counting.
    services::ShareSheet::Default().Reset();
    dialog->_inviteToRoomButton->onClick.Invoke();
    ASSERT_EQ(services::ShareSheet::Default().requests().size(), 1u);
    EXPECT_NE(services::ShareSheet::Default().requests()[0].text.find("/share?link="), std::string::npos);
    EXPECT_TRUE(log.Contains("[DeepLink Generation] Room: Night Drift, Player: Me"));
    EXPECT_FALSE(log.Contains("s3cret"));
    dialog->gameObject().SetActive(false);
    EXPECT_EQ(dialog->_roomNameText->text(), "");
    // Out of the room the button only says why it does nothing.
    net::Network::Use(nullptr);
    dialog->OnInviteButtonClicked();
    EXPECT_TRUE(log.Contains("Cannot invite — not connected or not in a room."));
    EXPECT_EQ(services::ShareSheet::Default().requests().size(), 1u);
}

TEST_F(RoomPresentationTest, PublicRoomShowsADash) {
    auto* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->gameObject().SetActive(true);
    // The test client's room has no password property unless a test adds one, and that absence is
    // what gives the dash.
    EXPECT_EQ(dialog->_roomPasswordText->text(), "-");
    EXPECT_EQ(dialog->_roomPlayersCountText->text(), "1");
}

TEST_F(RoomPresentationTest, JoinAndLeaveToastsRunTheirTimeAndANewOneCutsIn) {
    engine::Transform* t = Hud().transform().root().Find("RoomMessage");
    ASSERT_NE(t, nullptr);
    auto* text = t->gameObject().GetComponent<ui::Text>();
    auto* rect = t->gameObject().GetComponent<ui::RectTransform>();
    EXPECT_FALSE(t->gameObject().activeSelf());

    client->Join(2, "Rasha");
    EXPECT_EQ(text->text(), "انضم Rasha للغرفة");
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -200.0f);
    Frames(60);  // in place and fully shown
    EXPECT_NEAR(rect->anchoredPosition().y, 0.0f, 0.01f);
    EXPECT_NEAR(text->color().a, 1.0f, 0.01f);

    client->Join(3, "Fahad");  // cuts the first toast and starts again from below
    EXPECT_EQ(text->text(), "انضم Fahad للغرفة");
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -200.0f);
    // The first toast would have run out 72 frames into the second (2.2 s is 132 frames, 60
    // already spent). Still showing after 120 proves the old timing no longer applies, and 140
    // frames, about 2.33 s, is past the new end.
    Frames(60 * 2);
    EXPECT_TRUE(t->gameObject().activeSelf());
    Frames(20);  // past 2.2 s
    EXPECT_FALSE(t->gameObject().activeSelf());

    // The client drops the player from its list before the callback, so the name has to come from
    // the player handed to it.
    client->Leave(2);
    EXPECT_EQ(text->text(), "غادر Rasha الغرفة");
}

} // namespace
} // namespace online_test
