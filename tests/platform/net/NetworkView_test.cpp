/*
 * Tests network views: who owns them, their ids, the state they stream, the calls they receive,
 * and the scripts that listen to the client. A view hands one stream to its observed components in
 * list order, and the same method writes or reads depending on the stream's direction. Two cars
 * built alike play the owner and its remote copy. Ownership and callbacks go through the client
 * held by Network, which all tests share, so the fixture puts it back after each one.
 */
#include "platform/net/Network.h"
#include "platform/net/NetworkScript.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/OfflineClient.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;

// Observed components with segments of different types, so a mix-up shows.
struct Nameplate : engine::Component, net::ObservedComponent {
    std::optional<std::string> nickName;
    std::int32_t lap = 0;
    void OnSerializeView(net::StateStream& stream, const net::MessageInfo&) override {
        if (stream.IsWriting()) {
            stream.SendNext(nickName);
            stream.SendNext(lap);
            return;
        }
        // Two layers of optional: the outer is empty when the read failed, the inner when the
        // sender had no name. Both values are read before either is stored, so a good name
        // followed by a bad lap changes neither.
        auto n = stream.ReceiveNext<std::optional<std::string>>();
        auto l = stream.ReceiveNext<std::int32_t>();
        if (!n || !l) return; // a bad segment changes nothing
        nickName = *n;
        lap = *l;
    }
};

struct Speedometer : engine::Component, net::ObservedComponent {
    float speedKmh = 0;
    void OnSerializeView(net::StateStream& stream, const net::MessageInfo&) override {
        // A failed read keeps the old speed.
        if (stream.IsWriting()) stream.SendNext(speedKmh);
        else if (auto s = stream.ReceiveNext<float>()) speedKmh = *s;
    }
};

// Lacks the ObservedComponent base, so a view must refuse to observe it.
struct Plain : engine::Component {};

// A client standing in a room, for ownership.
struct InRoomClient : net::OfflineClient {
    net::Player me;
    bool master = false;
    bool InRoom() const override { return true; }
    bool IsMasterClient() const override { return master; }
    const net::Player& LocalPlayer() const override { return me; }
};

class NetworkViewTest : public testing_support::EngineTest {
protected:
    void TearDown() override { net::Network::Use(nullptr); }

    // Components are added as nameplate, plain, speedometer. FindObservedComponents follows this
    // order, which the ordering tests rely on. Nothing is observed until a test asks for it.
    net::NetworkView& MakeCar(const std::string& name) {
        auto& car = engine->CreateObject(name);
        auto& view = car.AddComponent<net::NetworkView>();
        car.AddComponent<Nameplate>();
        car.AddComponent<Plain>();
        car.AddComponent<Speedometer>();
        return view;
    }
};

TEST_F(NetworkViewTest, OwnershipFollowsTheRoom) {
    auto& view = MakeCar("Car");
    view.SetOwnerActor(4);
    EXPECT_TRUE(view.IsMine()); // outside a room every object is local
    EXPECT_EQ(view.Owner(), nullptr);

    auto client = std::make_unique<InRoomClient>();
    // Taken before the pointer is moved away. The move changes the owner, not the object's
    // address, so the test can still alter the client that Network now holds.
    InRoomClient& room = *client;
    room.me.actorNumber = 3;
    net::Network::Use(std::move(client));
    struct Case {
        int owner;
        bool master;
        bool mine;
    };
    // The local player is actor 3. Owner 0 stands for the room itself, the only case in which
    // being master decides: {0, true} is ours and {0, false} is not.
    const Case cases[] = {
        {3, false, true},  // the local player's car
        {4, false, false}, // another player's car
        {4, true, false},  // the master does not own other players' cars
        {0, true, true},   // a room object belongs to the master client
        {0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << " master " << c.master);
        view.SetOwnerActor(c.owner);
        room.master = c.master;
        EXPECT_EQ(view.IsMine(), c.mine);
    }
}

TEST_F(NetworkViewTest, ViewIdsAreUniqueAmongLiveViews) {
    auto& first = MakeCar("First");
    auto& second = MakeCar("Second");
    ASSERT_TRUE(first.SetViewId(1001));
    EXPECT_FALSE(second.SetViewId(1001));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "id 1001 is already taken by \"First\"")) << log.Dump();
    // A refused id leaves the view at 0, which means no id, and so Find(0) gives nothing.
    EXPECT_EQ(second.viewId(), 0);
    EXPECT_EQ(net::NetworkView::Find(1001), &first);
    EXPECT_EQ(net::NetworkView::Find(0), nullptr);

    engine::Engine::DestroyImmediate(&first.gameObject());
    // Destroying a view frees its id at once, so that another can take it and lookups never return
    // a dead view.
    EXPECT_EQ(net::NetworkView::Find(1001), nullptr);
    EXPECT_TRUE(second.SetViewId(1001));
    EXPECT_EQ(net::NetworkView::Find(1001), &second);
}

TEST_F(NetworkViewTest, StateTravelsInTheOrderOfTheObservedList) {
    auto& owner = MakeCar("Owner");
    auto& copy = MakeCar("Copy");
    for (auto* view : {&owner, &copy}) {
        // The speedometer goes first, the reverse of the component order, so the stream shows
        // which of the two orders is used.
        ASSERT_TRUE(view->AddObserved(*view->GetComponent<Speedometer>()));
        ASSERT_TRUE(view->AddObserved(*view->GetComponent<Nameplate>()));
        EXPECT_FALSE(view->AddObserved(*view->GetComponent<Nameplate>())); // once only
    }
    EXPECT_FALSE(owner.AddObserved(*owner.GetComponent<Plain>()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no state to stream")) << log.Dump();

    owner.GetComponent<Speedometer>()->speedKmh = 88.5f;
    owner.GetComponent<Nameplate>()->nickName = "Layla";
    owner.GetComponent<Nameplate>()->lap = 3;
    auto out = net::StateStream::ForWriting();
    owner.SerializeState(out, {});
    // One float from the speedometer, then the nameplate's name and lap.
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_EQ(net::TypeOf(out.Values()[0]), net::ValueType::Float); // the speedometer first

    // Goes through bytes, as over a network, so the encoding is tested along with the order. The
    // next test skips this with ToReader.
    auto in = net::StateStream::FromBytes(out.ToBytes());
    ASSERT_TRUE(in) << in.error();
    copy.SerializeState(in.value(), {});
    EXPECT_FALSE(in->HasError()) << in->Error();
    EXPECT_EQ(copy.GetComponent<Speedometer>()->speedKmh, 88.5f);
    EXPECT_EQ(copy.GetComponent<Nameplate>()->nickName, "Layla");
    EXPECT_EQ(copy.GetComponent<Nameplate>()->lap, 3);
}

TEST_F(NetworkViewTest, ACopyWithAnotherOrderTakesNothing) {
    auto& owner = MakeCar("Owner");
    owner.FindObservedComponents(); // component order: nameplate, speedometer
    ASSERT_EQ(owner.ObservedComponents().size(), 2u);
    auto& copy = MakeCar("Copy");
    ASSERT_TRUE(copy.AddObserved(*copy.GetComponent<Speedometer>()));
    // Now the order is the opposite of the owner's. The stream holds string, integer, float, but
    // the copy asks for a float first.
    ASSERT_TRUE(copy.AddObserved(*copy.GetComponent<Nameplate>()));

    owner.GetComponent<Nameplate>()->nickName = "Layla";
    owner.GetComponent<Speedometer>()->speedKmh = 120;
    auto out = net::StateStream::ForWriting();
    owner.SerializeState(out, {});
    auto in = out.ToReader();
    copy.SerializeState(in, {});

    EXPECT_TRUE(in.HasError());
    // Values are counted from 1 in the message. After this first mismatch the nameplate takes
    // nothing either, so the copy keeps all its initial values.
    EXPECT_EQ(in.Error(), "value 1 is a string, float expected");
    EXPECT_EQ(copy.GetComponent<Speedometer>()->speedKmh, 0);
    EXPECT_EQ(copy.GetComponent<Nameplate>()->nickName, std::nullopt);
}

TEST_F(NetworkViewTest, ADestroyedObservedComponentDropsOut) {
    auto& view = MakeCar("Car");
    view.FindObservedComponents();
    engine::Engine::DestroyImmediate(view.GetComponent<Speedometer>());
    // The view drops a destroyed component from its list by itself; serializing afterwards must
    // not touch it.
    ASSERT_EQ(view.ObservedComponents().size(), 1u);
    auto out = net::StateStream::ForWriting();
    view.SerializeState(out, {});
    EXPECT_EQ(out.Count(), 2u); // the nameplate's two values only
}

TEST_F(NetworkViewTest, RemoteCallsReachTheirHandlerByName) {
    auto& view = MakeCar("Manager");
    std::vector<int> spawned;
    view.AddRemoteCall("NetworkPlayerSpawned", [&](std::span<const net::Value> args, const net::MessageInfo& info) {
        // Inside a lambda ASSERT returns from the lambda only, which keeps args[0] from being read
        // when there are no arguments.
        ASSERT_EQ(args.size(), 1u);
        spawned.push_back(std::get<std::int32_t>(args[0]));
        EXPECT_EQ(info.senderActor, 2);
    });
    const std::vector<net::Value> args{std::int32_t{1001}};
    EXPECT_TRUE(view.ReceiveRemoteCall("NetworkPlayerSpawned", args, {2, 0, 0}));
    EXPECT_EQ(spawned, std::vector<int>{1001});

    // An unknown name is refused with a warning rather than an error, and no handler runs.
    EXPECT_FALSE(view.ReceiveRemoteCall("RPC_Unknown", args, {}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no remote call \"RPC_Unknown\"")) << log.Dump();
}

// Listens while enabled, as the lobby and the gameplay manager do.
struct Listener : net::NetworkScript {
    int joined = 0;
    void OnRoomJoined() override { ++joined; }
};

// Replaces the enabling hook without the base's, as the drift scorer does.
struct SilentListener : net::NetworkScript {
protected:
    // Registration happens in the base's version of this hook, so leaving it empty keeps the
    // script from ever being added to the client. The base's disabling hook is untouched and still
    // runs.
    void OnEnabled() override {}
};

TEST_F(NetworkViewTest, NetworkScriptsListenOnlyWhileEnabled) {
    net::Client& client = net::Network::Client();
    auto& object = engine->CreateObject("Lobby");
    auto& listener = object.AddComponent<Listener>();
    auto& silent = object.AddComponent<SilentListener>();
    // Adding the component enables it, so the listener is registered without any further call.
    EXPECT_TRUE(client.HasCallbackTarget(listener));
    EXPECT_FALSE(client.HasCallbackTarget(silent));

    listener.SetEnabled(false);
    silent.SetEnabled(false); // unregisters what was never registered: fine
    EXPECT_EQ(client.CallbackTargetCount(), 0u);
    listener.SetEnabled(true);
    // One, not two: only the listener was enabled again.
    EXPECT_EQ(client.CallbackTargetCount(), 1u);

    // Destroying an enabled script has to unregister it too, or the client would go on calling a
    // dead object.
    engine::Engine::DestroyImmediate(&object);
    EXPECT_EQ(client.CallbackTargetCount(), 0u);
}

} // namespace
