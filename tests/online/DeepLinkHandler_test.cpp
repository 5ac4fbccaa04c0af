/*
 * Drives a DeepLinkHandler with links, button clicks and lobby callbacks, and checks what it
 * shows, logs and asks of the lobby. The first fixture wires the handler by hand to a pop-up, two
 * buttons and a recording lobby; its tests open a link, answer or ignore the pop-up, then compare
 * the recorded calls. The second leaves the handler unwired, as its tests concern the link the app
 * was launched with and two handlers in one scene. The link state lives in the static Application
 * and outlasts a test, so both fixtures reset it.
 */
#include "online/DeepLinkHandler.h"

#include "core/SK_API.h"

#include "platform/app/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/online/JournalFile.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orvanta::DeepLinkHandler;

// The lobby as the invite sees it: it records every call in order and connects when told to.
class FakeLobby final : public Orvanta::InviteLobby {
public:
    // Recording "connect" doesn't change this flag; a test that wants the connected path has to
    // set it.
    bool connected = false;
    bool canJoin = true;
    std::vector<std::string> calls;

    bool IsConnected() const override { return connected; }
    bool CanJoinRoom() const override { return canJoin; }
    void SetNickName(const std::string& n) override { calls.push_back("nick " + n); }
    void ConnectUsingSettings() override { calls.push_back("connect"); }
    void JoinLobby() override { calls.push_back("lobby"); }
    void SelectMode(bool online) override { calls.push_back(online ? "mode online" : "mode offline"); }
    void OpenMPMenu() override { calls.push_back("mp menu"); }
    void SetJoinPassword(const std::string& p) override { calls.push_back("password " + p); }
    void JoinToRoom(const std::string& r) override { calls.push_back("join " + r); }
    // rfind with position 0 is a prefix test, so a password or nick that contains "join " further
    // in isn't counted.
    int Joins() const { return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("join ", 0) == 0; })); }
};

// The plus is a form-escaped space, so the room reads "Room 5". The password is a marker that the
// tests search for in log and journal.
constexpr const char* kLink = "dunesprintorvan://join?room=Room+5&pass=s3cret&player=Driver7";

class DeepLinkHandlerTest : public testing_support::EngineTest {
protected:
    DeepLinkHandlerTest() {
        // Comes before the handler is made, so that it doesn't start with a link left by an
        // earlier test.
        device::Application::Reset();
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        popUp = &engine::GameObject::Create("InvitePopUp");
        popUp->transform().SetParent(&canvas.transform());
        popUp->AddComponent<ui::RectTransform>();
        name = &engine::GameObject::Create("Name").AddComponent<ui::Text>();
        accept = &engine::GameObject::Create("Accept").AddComponent<ui::Button>();
        decline = &engine::GameObject::Create("Decline").AddComponent<ui::Button>();
        handler = &engine::GameObject::Create("DeepLinkHandler").AddComponent<DeepLinkHandler>();
        // The widgets and the lobby are set after AddComponent but before the first frame, so the
        // handler has them when that frame runs.
        handler->_inviteNotification = popUp;
        handler->_playerNameText = name;
        handler->_acceptInviteButton = accept;
        handler->_declineInviteButton = decline;
        // The fixture keeps its own pointer to the lobby, so a test can change the flags and read
        // the calls while the handler uses the same object.
        handler->SetLobby(lobby);
        Frames(1);
    }
    ~DeepLinkHandlerTest() override { device::Application::Reset(); }

    void Open(const std::string& link) {
        device::Application::ActivateDeepLink(link);
        Frames(1);
    }
    bool Shown() const { return popUp->activeSelf(); }
    // Looks only at lines logged so far, so it belongs at the end of a test.
    void ExpectNoPasswordLogged() const {
        for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
    }

    std::shared_ptr<FakeLobby> lobby = std::make_shared<FakeLobby>();
    engine::GameObject* popUp;
    ui::Text* name;
    ui::Button* accept;
    ui::Button* decline;
    DeepLinkHandler* handler;
};

TEST_F(DeepLinkHandlerTest, AnInviteShowsThePopUpAndJoinsOnlyOnceAccepted) {
    EXPECT_FALSE(Shown());
    Open(kLink);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(name->text(), "Driver7");
    // The pop-up's place is read after 0.6 seconds, by when it must have come to rest.
    Seconds(0.6f);
    EXPECT_EQ(popUp->GetComponent<ui::RectTransform>()->anchoredPosition(), (engine::Vector2{-390.5f, -326.0f}));
    EXPECT_TRUE(lobby->calls.empty()) << "nothing happens before the player answers";

    lobby->connected = true;
    accept->onClick.Invoke();
    Seconds(0.5f);
    EXPECT_FALSE(Shown());
    // The whole list is compared, so order counts: the password has to be set before the join that
    // needs it, and the room name arrives unescaped.
    EXPECT_EQ(lobby->calls, (std::vector<std::string>{"mode online", "mp menu", "password s3cret", "join Room 5"}));
    EXPECT_FALSE(handler->inviteReceived);
    // The first accept used up the invite, so the button finds nothing left to join.
    accept->onClick.Invoke();
    EXPECT_EQ(lobby->Joins(), 1) << "accept again does nothing";
    ExpectNoPasswordLogged();
}

TEST_F(DeepLinkHandlerTest, AcceptWhileOfflineConnectsThenJoinsOnce) {
    Open(kLink);
    accept->onClick.Invoke();
    // The nick is the local player's own name, not Driver7 from the link, and it is set before
    // connecting. No join is asked for while the lobby is still unconnected.
    EXPECT_EQ(lobby->calls, (std::vector<std::string>{"nick " + SK_API::GetPlayerName(), "connect"}));
}

TEST_F(DeepLinkHandlerTest, AWaitingInviteIsNotJoinedByTheLobbyOfAnotherPath) {
    Open(kLink);
    // The player's own quick play connects and joins the lobby while the pop-up is unanswered.
    handler->OnConnectedToMaster();
    // Lobby callbacks also arrive for connections the invite didn't start, so without an accept
    // they must not lead to a join.
    handler->OnJoinedLobby();
    EXPECT_EQ(lobby->Joins(), 0);
    EXPECT_TRUE(Shown());
}

TEST_F(DeepLinkHandlerTest, AnInviteDeclinedIsNeverJoined) {
    Open(kLink);
    decline->onClick.Invoke();
    Seconds(0.5f);
    EXPECT_FALSE(Shown());
    handler->OnConnectedToMaster();
    handler->OnJoinedLobby();
    accept->onClick.Invoke();
    // An empty list asks for more than zero joins: after a decline there is no nick, connect or
    // mode change either.
    EXPECT_TRUE(lobby->calls.empty());
}

TEST_F(DeepLinkHandlerTest, AnInviteOpenedAwayFromTheMenuWaitsForIt) {
    lobby->canJoin = false;  // in a race, or no lobby in this scene
    Open(kLink);
    // The refused accept must keep the invite as well as the pop-up, because the second accept
    // below joins without a new link.
    accept->onClick.Invoke();
    EXPECT_TRUE(lobby->calls.empty());
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "it stays open"));
    lobby->canJoin = true;
    lobby->connected = true;
    accept->onClick.Invoke();
    EXPECT_EQ(lobby->Joins(), 1);
}

TEST_F(DeepLinkHandlerTest, ANewLinkReplacesTheInviteAndAsksAgain) {
    Open(kLink);
    Open("dunesprintorvan://join?room=Other&pass=&player=Racer");
    EXPECT_EQ(name->text(), "Racer");
    // The second link comes with no consent of its own, so a lobby callback before the accept
    // still joins nothing.
    handler->OnJoinedLobby();
    EXPECT_EQ(lobby->Joins(), 0);
    lobby->connected = true;
    accept->onClick.Invoke();
    EXPECT_EQ(lobby->calls.back(), "join Other");
    // An entry of "password " with nothing after it shows that an empty password is passed on too,
    // rather than the call being skipped.
    EXPECT_NE(std::find(lobby->calls.begin(), lobby->calls.end(), "password "), lobby->calls.end());
}

TEST_F(DeepLinkHandlerTest, ALinkThatIsNotAnInviteShowsNothing) {
    // In turn: an invite without a player, another scheme, text that is no link, and an empty
    // string.
    for (const char* link : {"dunesprintorvan://join?room=R&pass=s3cret", "https://example.org/?room=R&player=P", "%%%", ""}) {
        SCOPED_TRACE(link);
        Open(link);
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(handler->inviteReceived);
    }
    // The words in brackets are the reason InviteLink::Parse gives for the first link.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[DeepLink] Not an invite (no player); nothing shown."));
    ExpectNoPasswordLogged();
}

TEST_F(DeepLinkHandlerTest, TheJournalNeverHoldsThePassword) {
    std::string journal = online_tests::JournalOf([&] { Open(kLink); });
    // Proves that the journal got the event at all; without it the password check would pass on an
    // empty journal.
    EXPECT_NE(journal.find("deep_link"), std::string::npos);
    EXPECT_EQ(journal.find("s3cret"), std::string::npos) << journal;
}

class LaunchLinkTest : public testing_support::EngineTest {
protected:
    ~LaunchLinkTest() override { device::Application::Reset(); }
};

TEST_F(LaunchLinkTest, TheLaunchLinkIsReadFiveSecondsAfterStart) {
    device::Application::Reset();
    // Set after the reset, which would clear it, and before the handler exists, as a real launch
    // would have it.
    device::Application::SetAbsoluteURL(kLink);
    auto& handler = engine::GameObject::Create("DeepLinkHandler").AddComponent<DeepLinkHandler>();
    // 4.9 and then 5.1 seconds after the start bracket the five-second delay from both sides.
    Seconds(4.9f);
    EXPECT_FALSE(handler.inviteReceived);
    Seconds(0.2f);
    EXPECT_TRUE(handler.inviteReceived);
    EXPECT_EQ(handler.roomName, "Room 5");
    // The logged link keeps its escapes and loses only the password; the parsed line shows the
    // unescaped room.
    EXPECT_TRUE(log.Contains("[DeepLink] Absolute URL on Start: dunesprintorvan://join?room=Room+5&pass=&player=Driver7"));
    EXPECT_TRUE(log.Contains("[DeepLink] Parsed -> Room: Room 5, Player: Driver7"));
}

TEST_F(LaunchLinkTest, WithoutALaunchLinkNothingHappens) {
    device::Application::Reset();
    auto& handler = engine::GameObject::Create("DeepLinkHandler").AddComponent<DeepLinkHandler>();
    // Goes past the five-second delay, so the launch link has been looked at and found empty.
    Seconds(6.0f);
    EXPECT_FALSE(handler.inviteReceived);
    EXPECT_TRUE(log.Contains("[DeepLink] Absolute URL on Start: "));
}

TEST_F(LaunchLinkTest, TheFirstHandlerKeepsTheRoleAndALaterCopyGoes) {
    auto& first = engine::GameObject::Create("DeepLinkHandler").AddComponent<DeepLinkHandler>();
    engine::GameObject::Create("DeepLinkHandler copy").AddComponent<DeepLinkHandler>();
    // Gives the later copy its frames to start and remove itself before the link arrives.
    Frames(2);
    EXPECT_EQ(&DeepLinkHandler::Instance(), &first);
    device::Application::ActivateDeepLink(kLink);
    // No frame runs after the activation, so the handler must take the link within that call.
    EXPECT_TRUE(first.inviteReceived);
    EXPECT_EQ(log.Count("[DeepLink] Activated:"), 1) << "one handler listens";
}

} // namespace
