// Scenarios "invite-host", "invite-join" and "invite-listen": three game processes on one room service.
// The host makes a private room and prints its invite link on a line of its own; the joiner is opened
// with that link (--deeplink), accepts the pop-up and joins; both talk (a tone, or --voice-input) and
// hear each other; the joiner then leaves, and the host hears its voice stop. The listener is told the
// room's name by the same link, declines it and asks for the room's voice from outside: the service
// refuses it and it hears nothing. Host and joiner act through the menu, the HUD and the pop-up only.
#include "apps/dunesprint/AutoplayRoomReport.h"
#include "core/SK_API.h"
#include "game/MainMenuScene.h"
#include "online/DeepLinkHandler.h"
#include "online/InviteLink.h"
#include "online/MyVoiceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/net/Client.h"
#include "platform/net/Network.h"
#include "platform/services/ShareSheet.h"
#include "platform/voice/VoiceClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

namespace app {
namespace {

constexpr const char* kRoomName = "Invite Room";
constexpr const char* kRoomPassword = "abc123";
constexpr const char* kPopUp = "SharedCanvas/InvitePopUp";
constexpr const char* kDetailsButton = "HUD Canvas/GamePlayPanel/MultiplayerPanel/RoomDetailsButton";
constexpr const char* kInviteButton = "HUD Canvas/RoomDetailsDialog/InviteButton";
constexpr const char* kPauseButton = "HUD Canvas/GamePlayPanel/PauseButton";
constexpr const char* kQuitButton = "HUD Canvas/OptionsPanel/QuitButton";
constexpr float kOthersSeconds = 120.0f;  // other processes start, sign in and connect meanwhile
constexpr std::uint64_t kFramesToHear = 100;  // 2 s of voice

enum class Role { Host, Join, Listen };

struct PeerVoice {
    std::uint64_t frames = 0;
    double levelDb = voice::LevelMeter::kSilenceDb;
    double lastHeardSeconds = -1.0;
    double leftSeconds = -1.0;
};

struct InviteReport final : AutoplayReport {
    Role role = Role::Host;
    std::string room;
    bool joined = false;
    std::string link;
    bool voiceRefused = false;
    std::uint64_t framesSent = 0;
    double sentLevelDb = voice::LevelMeter::kSilenceDb;
    std::map<std::string, PeerVoice> peers;

    json::Value Summary() const override {
        json::Value out = json::Value::object();
        out["role"] = role == Role::Host ? "host" : role == Role::Join ? "join" : "listen";
        json::Value r = json::Value::object();
        r["name"] = room;
        r["joined"] = joined;
        out["room"] = r;
        json::Value v = json::Value::object();
        v["framesSent"] = static_cast<double>(framesSent);
        v["sentLevelDb"] = sentLevelDb;
        v["refused"] = voiceRefused;
        json::Value p = json::Value::object();
        for (const auto& [name, peer] : peers) {
            json::Value one = json::Value::object();
            one["frames"] = static_cast<double>(peer.frames);
            one["levelDb"] = peer.levelDb;
            // Seconds from the peer's leaving to its last frame heard; absent while it stayed.
            if (peer.leftSeconds >= 0.0) one["heardAfterLeaveSeconds"] = peer.lastHeardSeconds - peer.leftSeconds;
            p[name] = one;
        }
        v["peers"] = p;
        out["voice"] = v;
        out["problems"] = problems;
        return out;
    }
};

class InvitePlayer final : public AutoplayDriver {
public:
    std::shared_ptr<InviteReport> report = std::make_shared<InviteReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;
    void OnFrame() override { Sample(); }

private:
    static voice::VoiceClient* Voice() {
        auto* manager = Orvanta::MyVoiceManager::Instance.Get();
        return manager ? manager->voiceClient() : nullptr;
    }
    static net::Client& Game() { return net::Network::Client(); }
    static int PlayersInRoom() { return Game().CurrentRoom() ? Game().CurrentRoom()->playerCount : 0; }
    void Sample();
    bool CreatePrivateRoom();
    static std::string SharedLink();
    engine::Routine Host();
    engine::Routine Join();
    engine::Routine Listen();
    bool HeardEnough() const {
        for (const auto& [name, peer] : report->peers)
            if (peer.frames >= kFramesToHear) return true;
        return false;
    }
};

// What the player hears, per other player by name; a peer who left the room is marked when it went.
void InvitePlayer::Sample() {
    voice::VoiceClient* voice = Voice();
    if (!voice) return;
    const double now = engine::Time::unscaledTimeAsDouble();
    report->framesSent = voice->framesSent();
    report->sentLevelDb = voice->sentLevelDb();
    for (const auto& speaker : voice->speakers()) {
        std::string name = speaker->userId();
        if (name.rfind("actor ", 0) == 0) {
            const net::Player* player = Game().FindPlayer(std::stoi(name.substr(6)));
            if (!player) continue;  // out of the room already
            name = player->nickName;
        }
        PeerVoice& peer = report->peers[name];
        if (speaker->framesReceived() > peer.frames) peer.lastHeardSeconds = now;
        peer.frames = std::max(peer.frames, speaker->framesReceived());
        peer.levelDb = speaker->receivedLevelDb();
    }
    if (!Game().InRoom()) return;  // players leave only while we are in the room
    for (auto& [name, peer] : report->peers) {
        bool present = false;
        for (const net::Player& p : Game().Players()) present = present || p.nickName == name;
        if (!present && peer.leftSeconds < 0.0) peer.leftSeconds = now;
    }
}

engine::Routine InvitePlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    static constexpr const char* kNames[] = {"Host Driver", "Guest Driver", "Outsider"};
    if (!PassWelcomeScreen(kNames[static_cast<int>(report->role)])) Problem("the welcome screen did not take the name");
    if (!Voice()) {
        GiveUp("no voice client (the game plays without the room service)");
        co_return;
    }
    if (report->role == Role::Host) co_await Host();
    if (report->role == Role::Join) co_await Join();
    if (report->role == Role::Listen) co_await Listen();
    engine::Engine::Get().RequestQuit();
}

// Through the play-mode screen and the lobby's create panel, as private-host does.
bool InvitePlayer::CreatePrivateRoom() {
    const std::string lobby = "OnlineMenu/Lobby/";
    return ClickMenu(lobby + "SceneSelectionPanel/Levels/" + game::MainMenuScene::kDesertPlaza) &&
           Type(MenuPath(lobby + "CreateRoomPanel/RoomName"), kRoomName) && ClickMenu(lobby + "CreateRoomPanel/PrivateToggle") &&
           Type(MenuPath(lobby + "CreateRoomPanel/PasswordArea/Password"), kRoomPassword) &&
           ClickMenu(lobby + "CreateRoomPanel/CreateButton");
}

// The invite link in the share page address of the last share, as the share sheet shows it; "" without one.
std::string InvitePlayer::SharedLink() {
    const auto& shares = services::ShareSheet::Default().requests();
    if (shares.empty()) return {};
    const std::string& url = shares.back().url;
    const std::size_t at = url.find("?link=");
    if (at == std::string::npos) return {};
    auto link = Orvanta::InviteLink::FormUnescape(std::string_view(url).substr(at + 6));
    return link ? *link : std::string();
}

engine::Routine InvitePlayer::Host() {
    report->room = kRoomName;
    if (!ClickMenu("MainMenu/PlayButton") || !ClickMenu("PlayModeMenu/OnlineButton")) {
        GiveUp("could not choose online play through the menu");
        co_return;
    }
    // The screen's buttons answer from the frame after it shows, as a player's next click does.
    const long shown = engine::Time::frameCount();
    auto nextFrame = [shown] { return engine::Time::frameCount() > shown; };
    co_await Wait(nextFrame, "the play-mode screen");
    if (!ClickMenu("OnlineMenu/PlayMode/CreateRoomButton") || !ClickMenu("OnlineMenu/PlayMode/ContinueButton")) {
        GiveUp("could not choose room creation");
        co_return;
    }
    co_await Wait([] { return Showing(MenuPath("OnlineMenu/Lobby/SceneSelectionPanel")); }, "the level choice", kOthersSeconds);
    if (!CreatePrivateRoom()) {
        GiveUp("could not fill in the private room");
        co_return;
    }
    co_await Wait([] { return Game().InRoom(); }, "the private room", kOthersSeconds);
    report->joined = Game().InRoom();
    Say(fmt::format("room \"{}\" made, private", kRoomName));
    // A made room waits in the room panel until its master starts the race.
    const std::string start = MenuPath("OnlineMenu/Lobby/PlayerListPanel/StartGameButton");
    auto panel = [start] { return Showing(start); };
    co_await Wait(panel, "the room panel", kOthersSeconds);
    if (!Click(start)) {
        GiveUp("could not start the race from the room panel");
        co_return;
    }
    co_await Wait([] { return InGameplayScene() && Showing(kDetailsButton); }, "the race", kOthersSeconds);
    // The room details dialog's invite goes to the share sheet; a player would paste the link from there.
    if (!Click(kDetailsButton) || !Click(kInviteButton)) {
        GiveUp("could not invite through the room details");
        co_return;
    }
    report->link = SharedLink();
    if (report->link.empty()) Problem("the share sheet got no invite link");
    Say(report->link);
    co_await Wait([] { return PlayersInRoom() >= 2; }, "a player to take the invite", kOthersSeconds);
    Say("a player joined");
    co_await Wait([this] { return HeardEnough(); }, "the other player's voice", kOthersSeconds);
    Say("their voice is heard");
    co_await Wait([] { return PlayersInRoom() < 2; }, "the other player to leave", kOthersSeconds);
    Say("the other player left");
    co_await engine::WaitForSecondsRealtime(2.0f);
}

engine::Routine InvitePlayer::Join() {
    co_await Wait([] { return Showing(kPopUp); }, "the invite pop-up", kOthersSeconds);
    if (auto* handler = engine::Engine::FindFirst<Orvanta::DeepLinkHandler>()) {
        report->room = handler->roomName;
        Say("invite from " + handler->playerName + " to room \"" + handler->roomName + "\"");
    }
    co_await engine::WaitForSecondsRealtime(0.6f);  // the pop-up slides in
    Click(std::string(kPopUp) + "/Accept");
    co_await Wait([] { return Game().InRoom(); }, "the invite's room", kOthersSeconds);
    report->joined = Game().InRoom();
    Say("joined room \"" + report->room + "\"");
    co_await Wait([this] { return HeardEnough() && Voice()->framesSent() >= 2 * kFramesToHear; }, "the host's voice", kOthersSeconds);
    Say("the host's voice is heard");
    co_await Wait([] { return Showing(kPauseButton); }, "the race", kOthersSeconds);
    if (!Click(kPauseButton) || !Click(kQuitButton)) {
        GiveUp("could not quit the race through the HUD");
        co_return;
    }
    co_await Wait([] { return !Game().InRoom(); }, "leaving the room");
    Say("left the room");
    co_await engine::WaitForSecondsRealtime(1.0f);
}

engine::Routine InvitePlayer::Listen() {
    co_await Wait([] { return Showing(kPopUp); }, "the invite pop-up", kOthersSeconds);
    auto* handler = engine::Engine::FindFirst<Orvanta::DeepLinkHandler>();
    report->room = handler ? handler->roomName : "";
    co_await engine::WaitForSecondsRealtime(0.6f);
    Click(std::string(kPopUp) + "/Decline");
    Say("declined; asking for the voice of room \"" + report->room + "\" from outside");
    Game().SetNickName(SK_API::GetPlayerName());
    if (!Game().Connect()) Problem("the multiplayer client did not start connecting");
    co_await Wait([] { return Game().State() == net::ClientState::ConnectedToMaster; }, "the room service", kOthersSeconds);
    Voice()->ConnectAndJoinRoom(report->room);
    co_await engine::WaitForSecondsRealtime(8.0f);  // while the others talk
    report->voiceRefused = !Voice()->InRoom();
    Say(report->voiceRefused ? "the service kept it out of the room's voice" : "it got into the room's voice");
}

std::shared_ptr<AutoplayReport> Start(engine::GameObject& host, std::function<void(const std::string&)> print, Role role) {
    auto& player = host.AddComponent<InvitePlayer>();
    player.print = std::move(print);
    player.report->role = role;
    return player.report;
}

} // namespace

std::shared_ptr<AutoplayReport> StartInviteHostScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    return Start(host, std::move(print), Role::Host);
}
std::shared_ptr<AutoplayReport> StartInviteJoinScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    return Start(host, std::move(print), Role::Join);
}
std::shared_ptr<AutoplayReport> StartInviteListenScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    return Start(host, std::move(print), Role::Listen);
}

} // namespace app
