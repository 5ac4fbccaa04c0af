/*
 * Checks the colour conversion, and that an object's owner alone picks its colour and shares it. A
 * recording client stands in for the network: it notes outgoing remote calls without delivering
 * them, so sending and receiving are tested apart. Networked() builds an object for a given actor
 * and runs a frame, in which the owner's copy sends its colour. Incoming calls are then fed to the
 * view by hand with a chosen sender.
 */
#include "core/ChangeColor.h"

#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/OfflineClient.h"
#include "platform/render/Renderer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// In a room as actor 1; keeps the remote calls the game sends.
struct RecordingClient final : net::OfflineClient {
    struct Sent {
        std::string name;
        net::RemoteCallTarget target;
        bool buffered;
        std::vector<net::Value> args;
    };
    std::vector<Sent> sent;
    net::Player me;
    RecordingClient() { me.actorNumber = 1; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return me; }
    // Actor 1 is the one player known here; the other actors used in the tests exist just as
    // numbers on views and messages.
    const net::Player* FindPlayer(int actor) const override { return actor == 1 ? &me : nullptr; }
    bool SendRemoteCall(const net::NetworkView&, std::string_view name, net::RemoteCallTarget target, bool buffered,
                        std::vector<net::Value> args) override {
        // The arguments are moved into the record and true is returned as for a successful send,
        // but no receiver runs, so sending paints nothing.
        sent.push_back({std::string(name), target, buffered, std::move(args)});
        return true;
    }
};

class ChangeColorTest : public testing_support::EngineTest {
protected:
    ChangeColorTest() {
        auto owned = std::make_unique<RecordingClient>();
        // Network takes ownership of the client, so this pointer is valid until the destructor
        // replaces it.
        client = owned.get();
        net::Network::Use(std::move(owned));
    }
    ~ChangeColorTest() override { net::Network::Use(nullptr); }

    // Use each owner once per test, because the view id is derived from it: owner 2 gets 2001, and
    // a second object would ask for the same id. The view and its owner are in place before
    // ChangeColor is added, which needs them to decide whether to send.
    engine::GameObject& Networked(int owner) {
        auto& object = engine::GameObject::Create("Ball");
        auto& view = object.AddComponent<net::NetworkView>();
        EXPECT_TRUE(view.SetViewId(owner * 1000 + 1));
        view.SetOwnerActor(owner);
        object.AddComponent<render::Renderer>();
        object.AddComponent<ChangeColor>();
        Frames(1);
        return object;
    }

    RecordingClient* client = nullptr;
};

// Hue runs once round the circle from 0 to 1, so 1/3 is green, 2/3 is blue and 1 is red again.
// With saturation 0 the hue has no effect and all three channels equal the value, here 0.4.
TEST(ChangeColorHSV, HueSaturationAndValueGiveTheColour) {
    struct Case {
        float h, s, v;
        engine::Color rgb;
    } cases[] = {{0.0f, 1.0f, 1.0f, {1, 0, 0, 1}},      {1.0f / 3.0f, 1.0f, 1.0f, {0, 1, 0, 1}},
                 {2.0f / 3.0f, 1.0f, 1.0f, {0, 0, 1, 1}}, {0.5f, 0.0f, 0.4f, {0.4f, 0.4f, 0.4f, 1}},
                 {1.0f, 1.0f, 0.5f, {0.5f, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const engine::Color got = ChangeColor::FromHSV(c.h, c.s, c.v);
        EXPECT_NEAR(got.r, c.rgb.r, 1e-4f);
        EXPECT_NEAR(got.g, c.rgb.g, 1e-4f);
        EXPECT_NEAR(got.b, c.rgb.b, 1e-4f);
        EXPECT_EQ(got.a, 1.0f);
    }
}

TEST_F(ChangeColorTest, TheOwnerSendsItsColourToEveryoneKeptForLaterJoiners) {
    Networked(1);
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0].name, "ChangeColour");
    EXPECT_EQ(client->sent[0].target, net::RemoteCallTarget::All);
    EXPECT_TRUE(client->sent[0].buffered);
    ASSERT_EQ(client->sent[0].args.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<engine::Vector3>(client->sent[0].args[0]));

    Networked(2); // another player's object: that player picks
    EXPECT_EQ(client->sent.size(), 1u);
}

// The painting case has to stay last: the material keeps its colour, so a refused call after it
// would still find green.
TEST_F(ChangeColorTest, OnlyTheOwnersColourIsPainted) {
    engine::GameObject& ball = Networked(2);
    auto& view = *ball.GetComponent<net::NetworkView>();
    const std::vector<net::Value> green{engine::Vector3(0, 1, 0)};
    struct Case {
        const char* name;
        int sender;
        std::vector<net::Value> args;
        bool painted;
    } cases[] = {
        {"from someone else", 3, green, false},
        {"not a colour", 2, {std::string("green")}, false},
        {"from the owner", 2, green, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::MessageInfo info;
        info.senderActor = c.sender;
        // The view returns true for refused calls as well, since the method was found and run. The
        // refusal happens inside it and shows only in the material.
        EXPECT_TRUE(view.ReceiveRemoteCall("ChangeColour", c.args, info));
        const auto& materials = ball.GetComponent<render::Renderer>()->materials;
        // A renderer may have no material before the first paint, so the list is tested before it
        // is indexed.
        EXPECT_EQ(!materials.empty() && materials[0]->color == engine::Color(0, 1, 0, 1), c.painted);
    }
}

} // namespace
