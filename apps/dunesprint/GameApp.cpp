/*
 * Runs one game session from set-up to exit status. Run() puts the process-wide pieces in place
 * first (seed, journal, preference store, service addresses), then builds the engine, attaches the
 * systems it drives and loads the first scene. The loop feeds the engine times from a FrameClock
 * until a signal, a quit, the frame budget or a named scene ends it. Shutdown detaches the systems
 * before the engine is destroyed and saves the preferences after that. The status is 0 for
 * success, 1 for preference trouble, 2 for an option that could not be acted on, 3 when the
 * scripted player gave up.
 */
#include "apps/dunesprint/GameApp.h"

#include "apps/dunesprint/Autoplay.h"
#include "apps/dunesprint/FrameClock.h"
#include "game/GameScenes.h"
#include "online/MyVoiceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/app/Application.h"
#include "platform/app/SystemInfo.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkPump.h"
#include "platform/net/ServiceClient.h"
#include "platform/json/SettingsAssets.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/CloudClient.h"
#include "platform/services/Journal.h"
#include "platform/services/PushMessageFile.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"
#include "shell/MakerHosts.h"
#include "shell/WebServiceClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace app {
namespace {

// Shared by the signal handler, the web wait, the frame loop and the engine, which gets its
// address; static storage keeps that address valid for the whole run.
std::atomic<bool> g_stopSignal{false};

// Only sets the flag, since little else is allowed inside a signal handler; the normal shutdown
// then runs from the loop, so Ctrl-C still saves the preferences.
void OnStopSignal(int) { g_stopSignal = true; }

// A stepped run waits for the web answers in flight before its next frame, as if the service
// answered at once: what a run does never depends on how fast the machine or the service is. A
// request's own time-out bounds the wait; this is only a backstop.
void SettleWebRequests() {
    web::WebClient& web = web::WebClient::Default();
    // A steady clock, so a change of the system's time can neither shorten nor stretch the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (web.InFlight() > 0 && !g_stopSignal && std::chrono::steady_clock::now() < giveUp) {
        // Each wait is kept short so that the stop flag and the deadline are looked at again
        // between polls.
        web.WaitForActivity(20);
        web.Poll();
    }
}

// The option wins over the environment, and the environment over the default; a variable that is
// set but empty counts as unset.
std::filesystem::path PrefsPath(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("DUNESPRINT_PREFS"); env && *env) return env;
    return prefs::SqlitePreferenceStore::DefaultPath();
}

// game/assets next to the sources in a developer build, or beside the executable when installed.
std::filesystem::path AssetsDirectory() {
    if (const char* env = std::getenv("DUNESPRINT_ASSETS"); env && *env) return env;
#ifdef DS_SOURCE_ASSETS
    return DS_SOURCE_ASSETS;
#else
    return "game/assets";
#endif
}

// Uses the error_code form, so a failure is logged instead of thrown and the caller goes on. A
// bare file name such as "prefs.db" has no parent path and needs no folder.
void CreateParentFolder(const std::filesystem::path& file) {
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    if (error) engine::Log::Error("Cannot create the folder of " + file.string() + ": " + error.message());
}

} // namespace

GameApp::GameApp(GameOptions options) : _options(std::move(options)) {}

int GameApp::Run() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // Tests whether a seed was given, not its value, so a seed of 0 is used too.
    if (_options.seed) engine::Random::Seed(*_options.seed);
    if (!_options.journalPath.empty()) {
        CreateParentFolder(_options.journalPath);
        if (!services::Journal::Open(_options.journalPath)) return 2;
    }
    const auto prefsPath = PrefsPath(_options.prefsPath);
    CreateParentFolder(prefsPath);
    auto store = std::make_unique<prefs::SqlitePreferenceStore>(prefsPath);
    // Checked while the store is still local: a second process leaves here before the store is
    // installed for the game to use.
    if (store->HeldElsewhere()) {
        engine::Log::Error("Another Dunesprint is playing on " + prefsPath.string() + "; quitting");
        services::Journal::Close();
        return 1;
    }
    prefs::Prefs::Use(std::move(store));
    // The device identifier lives beside the store it signs in for.
    device::SystemInfo::UseIdentifierFile(prefsPath.parent_path() / "device-id");
    json::SettingsAssets::SetDirectory(AssetsDirectory());
    if (!_options.webServiceUrl.empty()) {
        Orvanta::WebServiceClient::SetBaseUrl(_options.webServiceUrl);
        // The stand-in also plays the maker's configuration and feedback hosts.
        Orvanta::MakerHosts::SetConfigHost(_options.webServiceUrl);
        Orvanta::MakerHosts::SetFeedbackHost(_options.webServiceUrl);
    }
    // Declared before the engine, so on an early return the engine, which may refer to it, is
    // destroyed first.
    std::unique_ptr<services::PushFileDelivery> push;
    if (!_options.pushPath.empty()) {
        auto message = services::ReadPushMessageFile(_options.pushPath);
        if (!message) {
            engine::Log::Error("Push message not delivered: " + message.error());
            return 2;
        }
        push = std::make_unique<services::PushFileDelivery>(std::move(message).value(), services::CloudClient::Default());
    }

    auto engine = std::make_unique<engine::Engine>();
    engine->SetStopFlag(&g_stopSignal);
    input::InputSystem::Install();
    physics::PhysicsWorld::Get();
    audio::AudioSystem::Install();
    web::WebSystem webSystem;
    engine->AddSystem(webSystem);
    if (push) engine->AddSystem(*push);
    auto multiplayer = net::ServiceClient::ForAddress(_options.multiplayer);
    if (!multiplayer) {
        engine::Log::Error("--multiplayer: " + multiplayer.error());
        return 2;
    }
    net::Network::Use(std::move(multiplayer).value());
    net::NetworkPump networkPump;
    engine->AddSystem(networkPump);
    game::RegisterGameContent();
    // Has to come after RegisterGameContent(), because it takes the index of the game's own first
    // scene.
    if (_options.emptyFirstScene) engine->RegisterScene(game::FirstSceneIndex, "EmptyFirstScene", [](engine::Scene&) {});
    std::shared_ptr<const AutoplayReport> autoplay;
    if (!_options.autoplay.empty()) {
        Autoplay::SetRoom(_options.room, _options.password);
        Autoplay::SetPlayerName(_options.playerName);
        Autoplay::SetLook(_options.look);
        Autoplay::SetUntilServiceLost(_options.untilServiceLost);
        // Flushes after each line, so a process reading through a pipe sees progress as it
        // happens.
        autoplay = Autoplay::Start(_options.autoplay, [](const std::string& line) {
            std::fputs((line + "\n").c_str(), stdout);
            std::fflush(stdout);
        });
        if (!autoplay) return 2;
    }
    Orvanta::MyVoiceManager::microphoneFile = _options.voiceInputPath;
    // The launch link; the deep-link handler reads it once it has started.
    if (!_options.deepLink.empty()) device::Application::SetAbsoluteURL(_options.deepLink);
    engine->LoadScene(game::FirstSceneIndex);

    // A stepped clock turns the rate into a fixed step: at 20 frames a second each frame gets 0.05
    // s of game time, however long it really took.
    std::unique_ptr<FrameClock> clock;
    // A service's silence is timed on the wall clock, so a run waiting for it plays on the wall clock too.
    if (_options.headless && !Autoplay::PlaysWithOtherProcesses(_options.autoplay) && !_options.untilServiceLost)
        clock = std::make_unique<SteppedClock>(1.0f / _options.frameRate);
    else
        clock = std::make_unique<WallClock>(_options.frameRate);

    while (!engine->quitRequested() && !g_stopSignal) {
        // The budget is checked before a frame runs, so with a budget of 3 the loop ends once the
        // count has reached 3.
        if (_options.frames && engine::Time::frameCount() >= *_options.frames) break;
        // Comes before the frame so that answers already polled in are there for it; headless runs
        // on the wall clock wait here as well.
        if (_options.headless) SettleWebRequests();
        engine->RunFrame(clock->NextFrame());
        // Checked after the frame, so the frame in which the scene became active is run in full.
        if (!_options.stopAtScene.empty() && engine->GetActiveScene().name() == _options.stopAtScene) break;
    }
    services::CloudClient::Default().WaitForDeliveries();
    engine->Quit();
    // The engine was given these systems by reference and they belong to this function, so they
    // are detached while both sides still exist.
    engine->RemoveSystem(webSystem);
    if (push) engine->RemoveSystem(*push);
    engine->RemoveSystem(networkPump);
    net::Network::Use(nullptr);
    engine.reset();

    // Saved before anything else at exit can fail.
    int status = prefs::Prefs::Save() ? 0 : 1;
    // Replaces the save's result: a run that both failed to save and gave up returns 3, not 1.
    if (autoplay && !autoplay->gaveUp.empty()) status = 3;
    // The report is held by shared pointer, so it can still be read although the engine is gone.
    if (autoplay && _options.summary) {
        std::fputs((Autoplay::SummaryJson(*autoplay) + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    engine::Log::Info("Dunesprint stopped after " + std::to_string(engine::Time::frameCount()) + " frames");
    services::Journal::Close();
    return status;
}

} // namespace app
