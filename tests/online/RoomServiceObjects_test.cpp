#include "online/NetworkObjectPolicy.h"
#include "online/VHX_PhotonSync.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ServiceClient.h"
#include "platform/net/ValueCodec.h"
#include "platform/net/Wire.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace online_test {
namespace {

// Networked objects through the room service on the loopback transport: a first player's objects (sent
// as raw requests, since both clients share this process's views) reach a player who joins later,
// and go when their player leaves.
class RoomServiceObjectsTest : public game_testing::GameTest {
protected:
    RoomServiceObjectsTest() {
        game::RegisterGameContent();
        first = std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; });
        (void)first->Connect();
        Settle();
        net::RoomOptions options;
        options.maxPlayers = 7;
        (void)first->CreateRoom("Dunes", options);
        Settle();
    }
    void Settle(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            now += 0.02;
            network.Deliver();
            first->Service();
            if (joiner) joiner->Service();
            Frames(1);
        }
    }
    // What the first player's Instantiate sends, written by hand.
    void FirstSends(const std::string& path, int viewId) {
        net::WireWriter out(net::Op::RemoteCall);
        out.AddInt(0).Add(std::string(net::ServiceClient::kInstantiateCall)).Add(std::uint8_t{1}).Add(true);
        out.Add(net::Value{path}).Add(net::Value{engine::Vector3{40, 0.5f, 40}});
        out.Add(net::Value{engine::Quaternion::identity()}).Add(net::Value{std::int32_t{viewId}});
        network.Inject(net::LoopbackNetwork::PeerOf(1), net::Channel::Reliable, out.Bytes());
    }
    void Join() {
        auto owned = std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; });
        joiner = owned.get();
        net::Network::Use(std::move(owned));
        (void)joiner->Connect();
        Settle();
        (void)joiner->JoinRoom("Dunes");
        Settle();
        ASSERT_TRUE(joiner->InRoom());
    }

    // The first player's car in the gameplay scene, as the joiner's copy.
    net::NetworkView* CopyOfFirstCar() {
        LoadGameplayScene();
        FirstSends("Player Cars/Sandviper", first->LocalPlayer().actorNumber * 1000 + 1);
        Settle();
        Join();
        return net::NetworkView::Find(first->LocalPlayer().actorNumber * 1000 + 1);
    }

    double now = 0;
    net::LoopbackNetwork network{[this] { return now; }};
    std::unique_ptr<net::ServiceClient> first;
    net::ServiceClient* joiner = nullptr;
};

TEST_F(RoomServiceObjectsTest, ALateJoinerBuildsOnlyAllowedObjectsInTheSendersRange) {
    const int actor = first->LocalPlayer().actorNumber;
    FirstSends("Player Cars/Sandviper", actor * 1000 + 1);
    FirstSends("Prefabs/Characters/MainCharacter_2", actor * 1000 + 2);
    FirstSends("UI/SK_UI_NetworkPlayerScore", actor * 1000 + 3);  // not a peer's to make
    FirstSends("Player Cars/Sandviper", (actor + 1) * 1000 + 1);  // another player's id
    Settle();
    Join();
    net::NetworkView* car = net::NetworkView::Find(actor * 1000 + 1);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->ownerActor(), actor);
    EXPECT_FALSE(car->IsMine());
    EXPECT_NE(net::NetworkView::Find(actor * 1000 + 2), nullptr);
    EXPECT_EQ(net::NetworkView::Find(actor * 1000 + 3), nullptr);
    EXPECT_EQ(net::NetworkView::Find((actor + 1) * 1000 + 1), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not one it may create"));

    // The first player goes: its objects go with it on the joiner.
    (void)first->LeaveRoom(false);
    Settle();
    EXPECT_EQ(net::NetworkView::Find(actor * 1000 + 1), nullptr);
    EXPECT_EQ(net::NetworkView::Find(actor * 1000 + 2), nullptr);
}

TEST_F(RoomServiceObjectsTest, OwnObjectsTakeIdsInTheOwnRangeAndReachNoOneOutsideARoom) {
    Join();
    engine::GameObject* car = joiner->Instantiate("Player Cars/Sandviper", {}, engine::Quaternion::identity());
    ASSERT_NE(car, nullptr);
    auto* view = car->GetComponent<net::NetworkView>();
    EXPECT_EQ(view->viewId(), joiner->LocalPlayer().actorNumber * 1000 + 1);
    EXPECT_TRUE(view->IsMine());
    (void)joiner->LeaveRoom(false);
    Settle();
    EXPECT_EQ(joiner->Instantiate("Player Cars/Sandviper", {}, engine::Quaternion::identity()), nullptr);
}

// The first player's car drives at 12 m/s; its states reach the joiner through the service 100 ms late,
// with jitter, and one in four lost on the way.
TEST_F(RoomServiceObjectsTest, ACopyFollowsThroughTheServiceUnderLatencyAndLoss) {
    LoadGameplayScene();  // the ground
    const int actor = first->LocalPlayer().actorNumber;
    const int viewId = actor * 1000 + 1;
    FirstSends("Player Cars/Sandviper", viewId);
    Settle();
    Join();
    net::NetworkView* copy = net::NetworkView::Find(viewId);
    ASSERT_NE(copy, nullptr);
    net::LoopbackNetwork::Conditions bad;
    bad.latencySeconds = 0.1;
    bad.unreliableLoss = 0.25;
    bad.unreliableJitterSeconds = 0.01;
    bad.seed = 7;
    network.SetConditions(bad);

    const engine::Vector3 origin{80.0f, copy->transform().position().y, -90.0f};
    const engine::Vector3 velocity{0.0f, 0.0f, 12.0f};
    VHX_PhotonSync::State s;
    s.gearStateIndex = 1;
    s.engineRunning = true;
    s.velocity = velocity;
    float worst = 0.0f;
    const float dt = 0.02f;
    for (int step = 0; step < 300; ++step) {
        s.position = origin + velocity * (static_cast<float>(step) * dt);
        auto values = net::StateStream::ForWriting();
        VHX_PhotonSync::WriteState(values, s);
        // The scorer's and the customizer's segments follow on the real car; a copy whose stream ends
        // after the sync's segment just keeps their values.
        net::WireWriter out(net::Op::State);
        out.AddInt(viewId);
        for (const auto& v : values.Values()) out.Add(v);
        network.Inject(net::LoopbackNetwork::PeerOf(1), net::Channel::Unreliable, out.Bytes());
        now += dt;
        network.Deliver();
        first->Service();
        joiner->Service();
        engine->StepFrames(1, dt);
        if (step > 100) worst = std::max(worst, engine::Vector3::Distance(copy->transform().position(), s.position));
    }
    EXPECT_TRUE(copy->GetComponent<VHX_PhotonSync>()->stateReceived);
    EXPECT_LT(worst, 1.0f);
}

// A whole car's state as the service relays it to the joiner: the copy's own segments (sync, scorer,
// customizer) with the copy moved 5 m along x.
std::vector<std::uint8_t> RelayedCarState(const net::NetworkView& copy, int sender) {
    auto stream = net::StateStream::ForWriting();
    copy.SerializeState(stream, {});
    std::vector<net::Value> values = stream.Values();
    values[20] = copy.transform().position() + engine::Vector3{5, 0, 0};
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(net::Op::StateIn)};
    net::ValueCodec::PutVarint(static_cast<std::uint32_t>(sender), out);
    net::ValueCodec::PutVarint(static_cast<std::uint32_t>(copy.viewId()), out);
    net::StateStream::ForReading(values).AppendTo(out);
    return out;
}

TEST_F(RoomServiceObjectsTest, AWholeCarStateCutOrMiscountedAnywhereMovesNothing) {
    const int actor = first->LocalPlayer().actorNumber;
    net::NetworkView* copy = CopyOfFirstCar();
    ASSERT_NE(copy, nullptr);
    const auto& sync = *copy->GetComponent<VHX_PhotonSync>();
    const std::vector<std::uint8_t> whole = RelayedCarState(*copy, actor);
    const std::size_t countAt = 1 + 1 + 2; // op, sender, view id
    ASSERT_EQ(whole[countAt], 24 + 3 + 26);

    auto refused = [&](std::vector<std::uint8_t> bytes) {
        const long long before = joiner->MalformedMessages();
        network.InjectToClient(net::LoopbackNetwork::PeerOf(2), net::Channel::Reliable, std::move(bytes));
        Settle(1);
        return joiner->MalformedMessages() == before + 1 && !sync.stateReceived;
    };
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "cut to " << n << " bytes");
        EXPECT_TRUE(refused(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))));
    }
    for (std::uint8_t count : {0, 1, 26, 27, 52, 54, 55, 127}) {
        SCOPED_TRACE(testing::Message() << "a count of " << static_cast<int>(count));
        auto bytes = whole;
        bytes[countAt] = count;
        EXPECT_TRUE(refused(bytes));
    }
    // The same cuts sent by the owner: the service drops those that cut its view id, the joiner the rest.
    std::vector<std::uint8_t> sent{static_cast<std::uint8_t>(net::Op::State)};
    sent.insert(sent.end(), whole.begin() + 2, whole.end());
    for (std::size_t n = 1; n < sent.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "sent cut to " << n << " bytes");
        const long long before = network.service().stats().malformedMessages + joiner->MalformedMessages();
        network.Inject(net::LoopbackNetwork::PeerOf(1), net::Channel::Unreliable,
                       std::vector<std::uint8_t>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(n)));
        Settle(1);
        EXPECT_EQ(network.service().stats().malformedMessages + joiner->MalformedMessages(), before + 1);
    }
    EXPECT_FALSE(sync.stateReceived);
    // Whole, it moves the copy.
    network.Inject(net::LoopbackNetwork::PeerOf(1), net::Channel::Unreliable, sent);
    Settle(1);
    EXPECT_TRUE(sync.stateReceived);
    const engine::Vector3 moved = copy->transform().position() + engine::Vector3{5, 0, 0};
    EXPECT_LT(engine::Vector3::Distance(sync.received.position, moved), 0.5f); // the copy heads there
}

// Whatever a broken or hostile peer's bytes hold, the joiner drops them or reads them through the
// segments' checks: the copy stays a car in the world.
TEST_F(RoomServiceObjectsTest, GarbledWholeCarStatesNeverPutTheCopyOutOfTheWorld) {
    const int actor = first->LocalPlayer().actorNumber;
    net::NetworkView* copy = CopyOfFirstCar();
    ASSERT_NE(copy, nullptr);
    const std::vector<std::uint8_t> whole = RelayedCarState(*copy, actor);
    std::mt19937 random(4102);
    long long dropped = 0;
    for (int round = 0; round < 400; ++round) {
        auto bytes = whole;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bytes[2 + random() % (bytes.size() - 2)] = static_cast<std::uint8_t>(random()); // past op and sender
        const long long before = joiner->MalformedMessages();
        network.InjectToClient(net::LoopbackNetwork::PeerOf(2), net::Channel::Reliable, std::move(bytes));
        Settle(1);
        dropped += joiner->MalformedMessages() - before;
        const engine::Vector3 at = copy->transform().position();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << "round " << round;
        ASSERT_LE(std::abs(at.x), VHX_PhotonSync::kMaxCoordinateMetres) << "round " << round;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_TRUE(joiner->InRoom());
}

TEST_F(RoomServiceObjectsTest, AStateOfTheWrongShapeMovesNothing) {
    LoadGameplayScene();
    const int actor = first->LocalPlayer().actorNumber;
    const int viewId = actor * 1000 + 1;
    FirstSends("Player Cars/Sandviper", viewId);
    Settle();
    Join();
    net::NetworkView* copy = net::NetworkView::Find(viewId);
    ASSERT_NE(copy, nullptr);
    net::WireWriter out(net::Op::State);
    out.AddInt(viewId).Add(net::Value{std::string("not a throttle")});
    network.Inject(net::LoopbackNetwork::PeerOf(1), net::Channel::Unreliable, out.Bytes());
    Settle(2);
    EXPECT_FALSE(copy->GetComponent<VHX_PhotonSync>()->stateReceived);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not read"));
}

} // namespace
} // namespace online_test
