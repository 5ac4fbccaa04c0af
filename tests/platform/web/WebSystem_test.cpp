/*
 * Sends HTTP requests from engine routines to a loopback server and checks that waiting routines
 * resume once their request has finished. The fixture registers a web system, built on its own
 * client, with the engine, so running a frame moves the requests on. Each routine writes its
 * result into an Outcome owned by the test, which the test reads after running frames.
 */
#include "platform/web/WebSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "platform/web/WebClient.h"
#include "tests/platform/web/LoopbackServer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the routines an owner, so that a test can end a routine by destroying the object it runs
// on.
class Host : public engine::Script {};

struct Outcome {
    bool resumed = false;
    web::ResultKind kind = web::ResultKind::InProgress;
    std::string text;
};

// The way game code waits for a request: the routine resumes once the frame's poll finished it.
engine::Routine FetchWithWaitFor(web::WebClient& client, std::string url, Outcome& outcome) {
    // The url parameter is a by-value copy kept in the coroutine frame. The client and outcome are
    // references and must outlive the routine.
    web::Operation op = client.Send(web::Request::Get(std::move(url)));
    co_await engine::WaitFor(op.AsAsync());
    outcome = {true, op.Result(), op.Text()};
}

engine::Routine FetchWithWaitUntil(web::WebClient& client, std::string url, Outcome& outcome) {
    web::Operation op = client.Send(web::Request::Get(std::move(url)));
    // Named: g++ 12 destroys a capturing lambda temporary inside a co_await expression twice.
    auto finished = [op] { return op.IsDone(); };
    co_await engine::WaitUntil(finished);
    outcome = {true, op.Result(), op.Text()};
}

class WebSystemTest : public testing_support::EngineTest {
protected:
    WebSystemTest() { engine->AddSystem(system); }
    // The system is a member of this fixture, so it has to leave the engine before the members are
    // destroyed.
    ~WebSystemTest() override { engine->RemoveSystem(system); }

    // Frames until the outcomes are in, waiting on the sockets in between; bounded by count.
    void FramesUntil(const std::function<bool()>& done) {
        // When the 400 rounds run out the loop just ends, and the test's own expectations report
        // what is missing.
        for (int i = 0; i < 400 && !done(); ++i) {
            client.WaitForActivity(50);
            Frames(1);
        }
    }

    webtest::LoopbackServer server;
    web::WebClient client;
    web::WebSystem system{client};
    Host& host = engine::GameObject::Create("host").AddComponent<Host>();
};

TEST_F(WebSystemTest, RoutinesResumeWhenTheFramePollFinishesTheirRequest) {
    Outcome viaOperation, viaPredicate, failed;
    host.StartRoutine(FetchWithWaitFor(client, server.Url("/echo?i=a"), viaOperation));
    host.StartRoutine(FetchWithWaitUntil(client, server.Url("/echo?i=b"), viaPredicate));
    host.StartRoutine(FetchWithWaitFor(client, server.Url("/status/500"), failed));
    FramesUntil([&] { return viaOperation.resumed && viaPredicate.resumed && failed.resumed; });

    EXPECT_TRUE(viaOperation.resumed);
    EXPECT_EQ(viaOperation.kind, web::ResultKind::Success);
    EXPECT_EQ(viaOperation.text, "a");
    EXPECT_EQ(viaPredicate.kind, web::ResultKind::Success);
    EXPECT_EQ(viaPredicate.text, "b");
    EXPECT_EQ(failed.kind, web::ResultKind::ProtocolError);
}

TEST_F(WebSystemTest, DestroyedOwnerEndsTheRoutineAndTheRequestStillFinishes) {
    Outcome outcome;
    host.StartRoutine(FetchWithWaitFor(client, server.Url("/echo"), outcome));
    engine::Engine::DestroyImmediate(&host.gameObject());
    FramesUntil([&] { return client.InFlight() == 0; });
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_FALSE(outcome.resumed);
}

} // namespace
