#pragma once
#include "platform/engine/Script.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"
#include "shell/WebServiceClient.h"
#include "tests/shell/web/RecordingServer.h"
#include "tests/shell/ShellTest.h"

#include <functional>
#include <memory>
#include <string>

namespace shelltest {

// Runs routines that are not a component's own.
class RoutineHost final : public engine::Script {};

// The shell's test set-up with the engine polling the game's web client and the web service address
// pointed at a recording server on loopback.
class WebTest : public shell_tests::ShellTest {
protected:
    WebTest() {
        engine->AddSystem(webSystem);
        Orvanta::WebServiceClient::SetBaseUrl(server.BaseUrl());
        host = &engine->CreateObject("Host").AddComponent<RoutineHost>();
    }
    ~WebTest() override { engine->RemoveSystem(webSystem); }

    // Steps frames, waiting on the sockets between them, until `done` holds (bounded by a frame count,
    // never by the clock).
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            web::WebClient::Default().WaitForActivity(10);
            Frames(1);
        }
        return done();
    }
    // Pumps until nothing is in flight any more.
    bool PumpIdle(int maxFrames = 500) {
        bool idle = PumpUntil([] { return web::WebClient::Default().InFlight() == 0; }, maxFrames);
        Frames(2);  // routines resume in the frame after completion
        return idle;
    }
    bool LogHasSecret(const std::string& secret) const {
        for (const auto& line : log.lines())
            if (line.text.find(secret) != std::string::npos) return true;
        return false;
    }

    RecordingServer server;
    web::WebSystem webSystem;
    RoutineHost* host = nullptr;
};

} // namespace shelltest
