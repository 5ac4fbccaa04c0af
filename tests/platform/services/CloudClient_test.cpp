/*
 * Drives the shared cloud client through scripted answers and checks on which thread each callback
 * arrives. Messages reach subscribers on worker threads, so tests call WaitForDeliveries before
 * reading results, while the dependency check answers on the main thread once a frame runs.
 */
#include "platform/services/CloudClient.h"

#include "platform/engine/MainThreadQueue.h"
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <thread>

namespace {

using services::CloudClient;

class CloudClientTest : public testing_support::EngineTest {
protected:
    CloudClientTest() {
        client.Reset();
        engine::MainThreadQueue::Drain();
    }
    CloudClient& client = CloudClient::Default();
};

TEST_F(CloudClientTest, DeliveriesComeFromWorkerThreadsToEverySubscriberUntilUnsubscribed) {
    std::atomic<int> a{0}, b{0};
    // Starts true and is only ever cleared, so a single delivery on the main thread is enough to
    // fail the test.
    std::atomic<bool> offMainThread{true};
    const auto main = std::this_thread::get_id();
    auto idA = client.SubscribeMessageReceived([&](const services::PushMessage&) {
        if (std::this_thread::get_id() == main) offMainThread = false;
        ++a;
    });
    client.SubscribeMessageReceived([&](const services::PushMessage&) { ++b; });
    client.DeliverMessage({});
    // Without this wait the first message could still be in flight when idA is unsubscribed, and
    // the count of 1 for a would be uncertain.
    client.WaitForDeliveries();
    EXPECT_TRUE(client.Unsubscribe(idA));
    EXPECT_FALSE(client.Unsubscribe(idA));
    client.DeliverMessage({});
    client.WaitForDeliveries();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(offMainThread);
}

TEST_F(CloudClientTest, DependencyCheckAnswersOnTheMainThreadInTheNextFrame) {
    std::optional<services::DependencyStatus> answer;
    client.ScriptDependencyCheck(services::DependencyStatus::UnavailableUpdating);
    client.CheckAndFixDependenciesAsync([&](services::DependencyStatus s) { answer = s; });
    EXPECT_FALSE(answer);
    Frames(1);
    EXPECT_EQ(answer, services::DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(services::ToString(*answer), "UnavailableUpdating");
}

TEST_F(CloudClientTest, ScriptedThrowAndTokenFailure) {
    client.ScriptDependencyCheckThrows("missing");
    EXPECT_THROW(client.CheckAndFixDependenciesAsync([](services::DependencyStatus) {}), std::runtime_error);
    client.ScriptTokenRequest(std::nullopt);
    // The outer optional tells that the callback ran, the inner one whether it brought a token;
    // here the first is set and the second empty.
    std::optional<std::optional<std::string>> got;
    client.RequestTokenAsync([&](std::optional<std::string> t) { got = t; });
    client.WaitForDeliveries();
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
}

} // namespace
