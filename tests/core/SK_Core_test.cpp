/*
 * Checks the base class of networked scripts in two ways: a script is a callback target of the
 * network client only while it is enabled, and a view passes its stream to the scripts it
 * observes, where the inherited hook writes nothing. Silent keeps that default hook and Streamer
 * overrides it, so one stream shows both.
 */
#include "core/SK_Core.h"

#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

// A networked script of the drift game with its own stream segment.
class Streamer final : public SK_Core {
public:
    // Counts calls whether or not the stream is being written, so a call that writes nothing still
    // shows.
    int ticks = 0;
    void OnPhotonSerializeView(net::StateStream& stream, const net::MessageInfo& info) override {
        ++ticks;
        if (stream.IsWriting()) stream.SendNext(std::int32_t{info.viewId});
    }
};
class Silent final : public SK_Core {};

using SK_CoreTest = testing_support::EngineTest;

TEST_F(SK_CoreTest, TakesTheClientsCallbacksOnlyWhileEnabled) {
    net::Network::Use(nullptr);
    auto& script = engine->CreateObject("Manager").AddComponent<Silent>();
    EXPECT_TRUE(net::Network::Client().HasCallbackTarget(script));
    script.SetEnabled(false);
    EXPECT_FALSE(net::Network::Client().HasCallbackTarget(script));
    script.SetEnabled(true);
    EXPECT_TRUE(net::Network::Client().HasCallbackTarget(script));
}

TEST_F(SK_CoreTest, AViewStreamsThroughTheHookWhichDoesNothingByDefault) {
    auto& object = engine->CreateObject("Car");
    auto& view = object.AddComponent<net::NetworkView>();
    auto& silent = object.AddComponent<Silent>();
    auto& streamer = object.AddComponent<Streamer>();
    ASSERT_TRUE(view.AddObserved(silent));
    ASSERT_TRUE(view.AddObserved(streamer));
    auto stream = net::StateStream::ForWriting();
    // The last field is the view id, 7, which Streamer writes into the stream as its sole value.
    view.SerializeState(stream, net::MessageInfo{-1, 0.0, 7});
    EXPECT_EQ(streamer.ticks, 1);
    ASSERT_EQ(stream.Count(), 1u);  // the silent one wrote nothing
    EXPECT_EQ(std::get<std::int32_t>(stream.Values()[0]), 7);
}

} // namespace
