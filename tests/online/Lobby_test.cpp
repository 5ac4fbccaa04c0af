// The main menu's online screen against the room service on the loopback link, with scripted peers:
// what a player clicks, sees on the panels and reads in the banner.
#include "core/SK_API.h"
#include "core/SK_UIInformer.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "online/ClientInviteLobby.h"
#include "online/SK_PhotonLobbyManager.h"
#include "online/SK_UI_PlayerListLine.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkPump.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"
#include "tests/platform/net/RoomServiceFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using net::testing::Recorder;
using net::testing::RoomServiceFixture;

// Click puts kMenu in front of its path and Shown puts kLobby, so those two take the rest of a
// path only. The UiDriver functions need the full path.
const std::string kMenu = "Main Menu Canvas/";
const std::string kLobby = kMenu + "OnlineMenu/Lobby/";

// Runs the real menu and its client against a room service in the same process, on a clock that
// moves only in Step. The tested player acts through clicks or the lobby manager, while peers act
// through their own clients on the same network.
class LobbyTest : public game_testing::GameTest {
protected:
    // Seconds, shared by the network, the tested client and the peers. Nothing waits for real
    // time.
    double now = 0;
    // Stands after the clock it reads and before the peers, so members are destroyed with the
    // peers going before the network they talk through.
    net::LoopbackNetwork network{[this] { return now; }};
    net::NetworkPump pump;
    std::vector<std::unique_ptr<net::ServiceClient>> peers;
    std::vector<std::unique_ptr<Recorder>> peerEvents;
    // Collects each banner text seen at the end of a frame, so one that has since been replaced
    // still counts. A test that repeats an attempt must clear it in between.
    std::set<std::string> banners;

    LobbyTest() {
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        net::Network::Use(std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; }));
        // The pump runs with the engine's frames; Step services only the peers by hand.
        engine->AddSystem(pump);
    }
    // The engine belongs to the base fixture and outlives the pump, so the pump has to be taken
    // out before it is destroyed.
    ~LobbyTest() override { engine->RemoveSystem(pump); }

    net::Client& Me() { return net::Network::Client(); }
    SK_PhotonLobbyManager& Lobby() {
        // The tests call this only after LoadMenu, when the manager exists.
        SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance();
        EXPECT_NE(lobby, nullptr);
        return *lobby;
    }
    // A player of the test's own, on the master server.
    net::ServiceClient& Peer(const std::string& nick) {
        // Each client has its own allocation, so a reference returned earlier stays valid when a
        // further peer makes the vector grow.
        peers.push_back(std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; }));
        peerEvents.push_back(std::make_unique<Recorder>());
        // Listener and nick are in place before Connect, so no callback is missed and the service
        // knows the name from the start.
        peers.back()->AddCallbackTarget(*peerEvents.back());
        peers.back()->SetNickName(nick);
        EXPECT_TRUE(peers.back()->Connect());
        // Ten frames carry the exchange that brings the peer to the master server.
        Step(10);
        return *peers.back();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Sixty steps make a second, so a three-second wait takes 180. The clock moves first,
            // then messages are delivered, the peers answer and the engine runs its frame, and
            // only then is the banner read.
            now += 1.0 / 60.0;
            network.Deliver();
            for (auto& p : peers) p->Service();
            Frames(1);
            if (SK_UIInformer* informer = SK_UIInformer::Instance.Get())
                if (informer->infoText && !informer->infoText->text().empty()) banners.insert(informer->infoText->text());
        }
    }
    void LoadMenu(const std::string& name) {
        // Token and name are stored before the scene loads, so the menu finds them when it starts.
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
        SK_API::SetPlayerName(name);
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        Step(2);
    }
    void Click(const std::string& path) {
        // A failed ASSERT leaves this helper only, not the test, so the path is printed to tell
        // which click went wrong.
        ASSERT_TRUE(ui::UiDriver::Click(kMenu + path)) << path;
        Step(1);
    }
    // Play, online, a mode, continue.
    void Choose(const std::string& modeButton) {
        // Follows the panels in the order a player meets them; each click needs the panel opened
        // by the one before.
        Click("MainMenu/PlayButton");
        Click("PlayModeMenu/OnlineButton");
        Click("OnlineMenu/PlayMode/" + modeButton);
        Click("OnlineMenu/PlayMode/ContinueButton");
    }
    bool Shown(const std::string& lobbyPath) {
        // False both for a hidden object, or one under a hidden parent, and for one that doesn't
        // exist. A misspelt path therefore passes an EXPECT_FALSE unnoticed.
        engine::GameObject* object = ui::UiDriver::Find(kLobby + lobbyPath);
        return object && object->activeInHierarchy();
    }
    static net::RoomOptions PrivateRoom(const std::string& password) { return RoomServiceFixture::PrivateOptions(password); }
};

TEST_F(LobbyTest, QuickPlayConnectsWaitsThreeSecondsMatchesAndTheMasterStartsTheRace) {
    LoadMenu("Rana");
    Choose("QuickPlayButton");
    // Connecting may finish within the frames Choose has already run, so either state is accepted.
    EXPECT_TRUE(Shown("ConnectingPanel") || Me().IsConnectedAndReady());
    Step(30);
    EXPECT_TRUE(Me().InLobby());
    EXPECT_FALSE(Me().InRoom()); // the match waits its three seconds
    // With the 30 frames before, 3.5 seconds have passed since the choice, enough for the wait and
    // the match.
    Step(180);
    ASSERT_TRUE(Me().InRoom());
    const std::string name = Me().CurrentRoom()->name;
    ASSERT_EQ(name.rfind("Room_", 0), 0u);
    // Skips the five characters of "Room_"; the number must lie from 1000 to 9998, both included.
    const int number = std::stoi(name.substr(5));
    EXPECT_GE(number, 1000);
    EXPECT_LE(number, 9998);
    // No other room existed, so the match made one and its maker is the master.
    EXPECT_TRUE(Me().IsMasterClient());
    EXPECT_EQ(*net::FindProperty<std::string>(Me().CurrentRoom()->properties, "gametype"), "FreeRide");
    Step(5);
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::GameplaySceneIndex);
}

TEST_F(LobbyTest, ALaterQuickPlayerJoinsTheRoomAndFollowsTheMastersLevel) {
    net::ServiceClient& master = Peer("Host");
    // With no room to match, the peer creates Room_4242 and becomes its master.
    ASSERT_TRUE(master.JoinRandomOrCreateRoom({{"gametype", std::string("FreeRide")}}, "Room_4242",
                                              RoomServiceFixture::QuickMatchOptions()));
    Step(5);
    master.LoadLevel(game::GameplaySceneIndex); // no engine of its own: only the room's level moves
    Step(5);
    LoadMenu("Rana");
    Choose("QuickPlayButton");
    // Four seconds cover the three-second wait, the join and the change of level.
    Step(240);
    ASSERT_TRUE(Me().InRoom());
    // The peer's room name proves that the match joined the open room instead of making a second
    // one.
    EXPECT_EQ(Me().CurrentRoom()->name, "Room_4242");
    EXPECT_FALSE(Me().IsMasterClient());
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::GameplaySceneIndex);
}

TEST_F(LobbyTest, EachModeOpensItsPanel) {
    struct Row {
        const char* button;
        const char* panel;
        int frames;
    };
    // The room list comes only after a wait, hence 220 frames (about 3.7 seconds); the create
    // panel is there after half a second.
    for (const Row& row : {Row{"JoinRoomButton", "RoomListPanel", 220}, Row{"CreateRoomButton", "SceneSelectionPanel", 30}}) {
        SCOPED_TRACE(row.button);
        LoadMenu("Rana");
        Choose(row.button);
        Step(row.frames);
        EXPECT_TRUE(Shown(row.panel));
        EXPECT_TRUE(Me().InLobby());
        // The client isn't part of the scene and would stay connected through the next LoadMenu,
        // so each row disconnects before the other begins.
        Me().Disconnect();
        Step(5);
    }
}

TEST_F(LobbyTest, OfflineTouchesNoServiceAndAnEmptyNameConnectsNothing) {
    LoadMenu("Rana");
    Choose("OfflineButton");
    EXPECT_EQ(Me().State(), net::ClientState::Disconnected);
    // Searched from kMenu, as this menu lies outside the lobby that Shown looks in.
    EXPECT_TRUE(ui::UiDriver::Find(kMenu + "GameTypeMenu")->activeInHierarchy());

    LoadMenu("Rana");
    // Has to follow LoadMenu, which stores a name of its own.
    SK_API::SetPlayerName("");
    Choose("QuickPlayButton");
    Step(5);
    EXPECT_EQ(Me().State(), net::ClientState::Disconnected);
    EXPECT_TRUE(banners.contains("PLAYER NAME IS INVALID!"));
    EXPECT_TRUE(log.Contains("Player Name is invalid."));
}

TEST_F(LobbyTest, LeavingARoomRunsTheModeNoMoreAndOpensTheSelection) {
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    net::ServiceClient& other = Peer("Other");
    ASSERT_TRUE(other.CreateRoom("Elsewhere", RoomServiceFixture::QuickMatchOptions()));
    Step(5);
    // Calls the manager directly to enter a room that the chosen mode would not have led to.
    Lobby().JoinToRoom("Elsewhere");
    Step(10);
    ASSERT_TRUE(Me().InRoom());
    Lobby().LeaveRoom();
    // Four seconds are longer than the modes' wait, so a mode that started again after the leave
    // would have had time to act.
    Step(240);
    EXPECT_FALSE(Me().InRoom());
    EXPECT_TRUE(Shown("SelectionPanel"));
}

TEST_F(LobbyTest, TheRoomListFollowsTheLobbyAndAPrivateRoomWantsItsPassword) {
    net::ServiceClient& a = Peer("Ann");
    net::ServiceClient& f = Peer("Fay");
    net::ServiceClient& e = Peer("Eve");
    net::RoomOptions one = RoomServiceFixture::QuickMatchOptions();
    // Its creator alone fills this room, which is why Echo is listed below with a join button that
    // can't be pressed.
    one.maxPlayers = 1;
    ASSERT_TRUE(a.CreateRoom("Alpha", RoomServiceFixture::QuickMatchOptions()));
    ASSERT_TRUE(f.CreateRoom("Fort", PrivateRoom("abc123")));
    ASSERT_TRUE(e.CreateRoom("Echo", one));
    Step(5);
    LoadMenu("Rana");
    Choose("JoinRoomButton");
    Step(220);
    ASSERT_TRUE(Shown("RoomListPanel"));
    EXPECT_FALSE(Shown("RoomListPanel/NoActiveRooms"));
    // A reference to the manager's own map, so the check after Alpha closes sees the change
    // without a new lookup.
    auto& lines = Lobby().roomListEntries;
    ASSERT_EQ(lines.size(), 3u);
    auto line = [&](const char* name) { return lines.at(name).Get(); };
    EXPECT_TRUE(line("Fort")->transform().Find("Lock")->gameObject().activeSelf());
    EXPECT_FALSE(line("Alpha")->transform().Find("Lock")->gameObject().activeSelf());
    EXPECT_FALSE(line("Echo")->transform().Find("JoinButton")->gameObject().GetComponent<ui::Button>()->interactable());
    // One player inside, out of the seven that the quick match options allow.
    EXPECT_EQ(ui::UiDriver::TextOf(kLobby + "RoomListPanel/List/Content/Alpha/Players"), "1 / 7");
    ASSERT_TRUE(a.SetRoomOpen(false)); // a closed room leaves the list
    Step(5);
    EXPECT_FALSE(lines.contains("Alpha"));

    struct Row {
        const char* typed;
        bool admitted;
    };
    // The refused row has to come first: the admitted one leaves the player in the room, and the
    // last check relies on that. The spaces around abc123 are trimmed before it is compared.
    for (const Row& row : {Row{"abc124", false}, Row{" abc123 ", true}}) {
        SCOPED_TRACE(row.typed);
        // After a refusal the player stands in the selection panel, so the second row opens the
        // list again and waits for it to fill.
        if (!Shown("RoomListPanel")) {
            Click("OnlineMenu/Lobby/SelectionPanel/RoomListButton");
            Step(200);
        }
        // Without this, the refusal's banner would still be in the set when the second row expects
        // none.
        banners.clear();
        ASSERT_TRUE(ui::UiDriver::Click(kLobby + "RoomListPanel/List/Content/Fort/JoinButton"));
        Step(1);
        ASSERT_TRUE(Shown("PasswordDialog"));
        ASSERT_TRUE(ui::UiDriver::Type(kLobby + "PasswordDialog/Password", row.typed));
        ASSERT_TRUE(ui::UiDriver::Click(kLobby + "PasswordDialog/JoinButton"));
        Step(10);
        EXPECT_EQ(Me().InRoom(), row.admitted);
        EXPECT_EQ(banners.contains("FAILED TO JOIN THE ROOM"), !row.admitted);
        if (!row.admitted) EXPECT_TRUE(Shown("SelectionPanel"));
    }
    EXPECT_EQ(Me().CurrentRoom()->name, "Fort");
}

// An accepted invite joins through the lobby: the link's password goes into the lobby's password field,
// so that both the service and the joined-room check take it, and a wrong one gets the banner.
TEST_F(LobbyTest, AnInviteJoinsThroughTheLobbyWithTheLinksPassword) {
    net::ServiceClient& f = Peer("Fay");
    ASSERT_TRUE(f.CreateRoom("Fort", PrivateRoom("abc123")));
    Step(5);
    LoadMenu("Rana");
    Orvanta::ClientInviteLobby invite;
    // These steps are made by hand with frames between them, because each needs the service's
    // answer to the one before.
    invite.SetNickName("Rana");
    invite.ConnectUsingSettings();
    Step(10);
    invite.JoinLobby();
    Step(10);
    struct Row {
        const char* password;
        bool admitted;
    };
    for (const Row& row : {Row{"abc124", false}, Row{"abc123", true}}) {
        SCOPED_TRACE(row.password);
        banners.clear();
        // On the second row this also shows that a refused join leaves the client able to try
        // again.
        ASSERT_TRUE(invite.CanJoinRoom());
        // The same four calls, in the same order, as the deep link handler makes for an accepted
        // invite.
        invite.SelectMode(true);
        invite.OpenMPMenu();
        invite.SetJoinPassword(row.password);
        invite.JoinToRoom("Fort");
        Step(60);
        EXPECT_EQ(Me().InRoom(), row.admitted);
        if (!row.admitted) {
            EXPECT_TRUE(banners.contains("FAILED TO JOIN THE ROOM"));
        }
    }
    ASSERT_TRUE(Me().InRoom());
    EXPECT_EQ(Me().CurrentRoom()->name, "Fort");
    EXPECT_FALSE(invite.CanJoinRoom()) << "already in a room";
}

TEST_F(LobbyTest, ThePasswordRule) {
    struct Row {
        std::string typed;
        std::optional<std::string> result;
        const char* warning;
    };
    // Emptiness is judged before trimming, so three spaces are too short rather than empty. Length
    // is judged after it: "  abc123  " has ten characters and passes as six. Six to eight ASCII
    // letters or digits are allowed. The six full-width digits take 18 bytes, yet they must get
    // the warning about letters and numbers, not the one about length.
    const std::vector<Row> rows = {
        {"", std::nullopt, "Password cannot be empty."},
        {"   ", std::nullopt, "Password must be at least 6 characters long."},
        {"abcde", std::nullopt, "Password must be at least 6 characters long."},
        {"abcdef", "abcdef", nullptr},
        {"  abc123  ", "abc123", nullptr},
        {"\tabc123\n", "abc123", nullptr},
        {"abcdefgh", "abcdefgh", nullptr},
        {"abcdefghi", std::nullopt, "Password cannot be more than 8 characters long."},
        {"abc-def", std::nullopt, "Password can only contain letters and numbers."},
        {"abc def", std::nullopt, "Password can only contain letters and numbers."},
        {"abcd\xc3\xa9" "f", std::nullopt, "Password can only contain letters and numbers."},
        {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94\xef\xbc\x95\xef\xbc\x96", std::nullopt,
         "Password can only contain letters and numbers."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Several rows share a warning, so an earlier row's line must not satisfy a later one.
        log.Clear();
        EXPECT_EQ(SK_PhotonLobbyManager::GetRoomPassword(row.typed), row.result);
        if (row.warning) EXPECT_TRUE(log.Contains(row.warning));
    }
}

TEST(StartRuleTest, Table) {
    using L = SK_PhotonLobbyManager::LineState;
    struct Row {
        const char* name;
        bool master;
        int gameType;
        std::vector<L> lines;
        int players;
        bool shown;
    };
    // Type 0 is free ride, where the master's button stands whatever the lines say. Type 1 is
    // timed and needs every real player ready and at least two in the room. A line still reading
    // "Waiting Player..." is left out of the ready check. The last row would pass by its type and
    // fails only because the player isn't the master.
    const std::vector<Row> rows = {
        {"free ride, no lines", true, 0, {}, 1, true},
        {"free ride, nobody ready", true, 0, {{"Ann", false}, {"Ben", false}}, 2, true},
        {"timed, one unready", true, 1, {{"Ann", true}, {"Ben", false}}, 2, false},
        {"timed, all ready but alone", true, 1, {{"Ann", true}}, 1, false},
        {"timed, all ready", true, 1, {{"Ann", true}, {"Ben", true}}, 2, true},
        {"timed, a waiting line does not count", true, 1, {{"Ann", true}, {"Waiting Player...", false}}, 2, true},
        {"not the master", false, 0, {}, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SK_PhotonLobbyManager::StartButtonShown(row.master, row.gameType, row.lines, row.players), row.shown);
    }
}

TEST_F(LobbyTest, OnlyTheMastersKickRemovesAPlayerWhoLandsInTheSelectionWithTheBanner) {
    net::ServiceClient& host = Peer("Host");
    net::ServiceClient& other = Peer("Other");
    ASSERT_TRUE(host.CreateRoom("Alpha", RoomServiceFixture::QuickMatchOptions()));
    Step(5);
    ASSERT_TRUE(other.JoinRoom("Alpha"));
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    Lobby().JoinToRoom("Alpha");
    Step(10);
    ASSERT_TRUE(Me().InRoom());
    // The room assigns this number, so it can be read only once the join is done.
    const int me = Me().LocalPlayer().actorNumber;
    // A room joined by hand waits in the room panel: one line per player; a player who is not the master
    // has no kick button and no start button.
    EXPECT_TRUE(Shown("PlayerListPanel"));
    EXPECT_FALSE(Shown("PlayerListPanel/StartGameButton"));
    // Host, Other and Rana have one line each.
    EXPECT_EQ(Lobby().playerListEntries.size(), 3u);
    for (const auto& [actor, line] : Lobby().playerListEntries) EXPECT_FALSE(line->kickButton->activeSelf());
    // A kick by a player who isn't the master is refused at once by its return value; the
    // master's, next, goes through.
    EXPECT_FALSE(other.KickPlayer(me));
    ASSERT_TRUE(host.KickPlayer(me));
    Step(10);
    EXPECT_FALSE(Me().InRoom());
    EXPECT_TRUE(banners.contains("YOU HAVE BEEN KICKED FROM THE ROOM!"));
    EXPECT_TRUE(Shown("SelectionPanel"));
}

// A room made through the create panel waits in the room panel: the master sees every player come in,
// kicks one with the kick button on its line and the panel's confirm, and starts the race with the start
// button; a quick match races at once (above).
TEST_F(LobbyTest, AMadeRoomWaitsInTheRoomPanelWhereTheMasterKicksAndStartsTheRace) {
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    Click(std::string("OnlineMenu/Lobby/SceneSelectionPanel/Levels/") + game::MainMenuScene::kDesertPlaza);
    // Type goes straight to the driver and so takes the full path, unlike the clicks around it.
    ASSERT_TRUE(ui::UiDriver::Type(kLobby + "CreateRoomPanel/RoomName", "Mine"));
    Click("OnlineMenu/Lobby/CreateRoomPanel/CreateButton");
    Step(10);
    ASSERT_TRUE(Me().InRoom());
    ASSERT_TRUE(Shown("PlayerListPanel"));
    EXPECT_TRUE(Shown("PlayerListPanel/StartGameButton"));
    // Unlike a quick match, the made room hasn't loaded the race by itself.
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::MainMenuIndex);
    net::ServiceClient& ann = Peer("Ann");
    ASSERT_TRUE(ann.JoinRoom("Mine"));
    Step(5);
    net::ServiceClient& ben = Peer("Ben");
    ASSERT_TRUE(ben.JoinRoom("Mine"));
    Step(10);
    const std::string players = "PlayerListPanel/Players/";
    // Lines are found by nick, so the players in this test need different names.
    for (const char* name : {"Rana", "Ann", "Ben"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ui::UiDriver::TextOf(kLobby + players + name + "/Name"), name);
        EXPECT_EQ(ui::UiDriver::TextOf(kLobby + players + name + "/Ready"), "Not Ready");
        // The master gets a kick button on the others' lines but not on the own one.
        EXPECT_EQ(Shown(players + name + "/KickButton"), std::string(name) != "Rana");
    }
    // This only opens the question; Ben stays in the room until the confirm button is clicked.
    Click("OnlineMenu/Lobby/" + players + "Ben/KickButton");
    EXPECT_EQ(ui::UiDriver::TextOf(kLobby + "KickPlayerPanel/Text"), "Kick Player Ben?");
    Click("OnlineMenu/Lobby/KickPlayerPanel/ConfirmButton");
    Step(10);
    EXPECT_FALSE(Shown("KickPlayerPanel"));
    EXPECT_FALSE(ben.InRoom());
    EXPECT_TRUE(ann.InRoom());
    // Ann's line and the master's remain, which the count of two confirms.
    EXPECT_FALSE(Shown(players + "Ben"));
    EXPECT_EQ(Lobby().playerListEntries.size(), 2u);
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::MainMenuIndex);
    Click("OnlineMenu/Lobby/PlayerListPanel/StartGameButton");
    Step(5);
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::GameplaySceneIndex);
}

TEST_F(LobbyTest, ThePlayerWhoBecomesTheMasterInTheRoomPanelGetsTheStartAndKickButtons) {
    net::ServiceClient& host = Peer("Host");
    net::ServiceClient& other = Peer("Other");
    ASSERT_TRUE(host.CreateRoom("Alpha", RoomServiceFixture::QuickMatchOptions()));
    Step(5);
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    Lobby().JoinToRoom("Alpha");
    Step(10);
    // Other comes in after Rana, so Rana is next in line when the host leaves.
    ASSERT_TRUE(other.JoinRoom("Alpha"));
    Step(10);
    ASSERT_TRUE(Shown("PlayerListPanel"));
    EXPECT_FALSE(Shown("PlayerListPanel/Players/Other/KickButton"));
    ASSERT_TRUE(host.LeaveRoom(false));
    Step(10);
    ASSERT_TRUE(Me().IsMasterClient());
    EXPECT_TRUE(banners.contains("YOU ARE THE MASTER NOW"));
    EXPECT_TRUE(Shown("PlayerListPanel/StartGameButton"));
    // Other's line was made while Rana wasn't the master, so the change of master has to update
    // lines that already exist.
    EXPECT_TRUE(Shown("PlayerListPanel/Players/Other/KickButton"));
    EXPECT_FALSE(Shown("PlayerListPanel/Players/Rana/KickButton"));
}

TEST_F(LobbyTest, TheMastersStartButtonStandsInFreeRideAndTheReadyFlagTravels) {
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    SK_API::SetScene(9); // a scene this build lacks: the master stays in the menu, no level to start
    Lobby().roomNameInput->SetText("Mine");
    // Calls the button's method directly, past the level buttons, so that the scene number set
    // above is the one used.
    Lobby().CreateRoomButton();
    Step(10);
    ASSERT_TRUE(Me().InRoom());
    EXPECT_TRUE(log.Contains("Invalid scene index!"));
    net::ServiceClient& other = Peer("Other");
    ASSERT_TRUE(other.JoinRoom("Mine"));
    Step(10);
    // Free ride: the master's start button stands whatever the flags; the ready hint is hidden.
    EXPECT_TRUE(Lobby().startGameButton->activeSelf());
    EXPECT_FALSE(Lobby().readyInfo->activeSelf());
    EXPECT_EQ(Lobby().playerListEntries.size(), 2u);
    // The same method toggles the flag: this call sets it, the later one clears it.
    Lobby().ReadyButton();
    Step(5);
    EXPECT_EQ(Lobby().readyOnImage->color(), Lobby().readyOnColor);
    // Read from the peer's copy of the player, so it passes only if the flag went through the
    // service.
    EXPECT_TRUE(other.FindPlayer(Me().LocalPlayer().actorNumber)->customProperties.contains("Ready"));
    EXPECT_TRUE(*net::FindProperty<bool>(other.FindPlayer(Me().LocalPlayer().actorNumber)->customProperties, "Ready"));
    Lobby().ReadyButton();
    Step(5);
    EXPECT_EQ(Lobby().readyOnImage->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // The other player sees this player's flag, never a player number sent by it.
    const net::Player* seen = other.FindPlayer(Me().LocalPlayer().actorNumber);
    ASSERT_NE(seen, nullptr);
    // Clearing writes false and doesn't remove the property.
    EXPECT_EQ(*net::FindProperty<bool>(seen->customProperties, "Ready"), false);
    EXPECT_EQ(seen->PlayerNumber(), 0);
}

TEST_F(LobbyTest, AServiceThatGoesAwaySaysSoAndTheMenuStaysUsable) {
    LoadMenu("Rana");
    Choose("CreateRoomButton");
    Step(30);
    ASSERT_TRUE(Me().IsConnectedAndReady());
    // Stops the service under a live connection, so the client has to notice the loss by itself.
    network.Stop();
    Step(5);
    EXPECT_TRUE(banners.contains("DISCONNECTED. REASON: ServerTimeout"));
    EXPECT_TRUE(Shown("LoginPanel"));
    // The way back to offline play must still work with no service to answer.
    Click("OnlineMenu/Lobby/LoginPanel/BackButton");
    Click("OnlineMenu/PlayMode/OfflineButton");
    Click("OnlineMenu/PlayMode/ContinueButton");
    EXPECT_TRUE(ui::UiDriver::Find(kMenu + "GameTypeMenu")->activeInHierarchy());
}

} // namespace
