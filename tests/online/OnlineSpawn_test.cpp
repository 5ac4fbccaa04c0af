/*
 * Runs the online spawn flow in a started race and checks where cars and characters end up, which
 * cameras and canvases show, and what is sent to the room. SetUp gives the local player a car with
 * a seated character. The peer is simulated: its objects are instantiated under fixed view ids,
 * and its calls are delivered to the manager's view as if they had come from the room. The calls
 * name objects by view id, so those objects must exist before a call is delivered. Seated and
 * OnFoot define the two states that the entry, exit and replay tests compare against.
 */
#include "online/OnlineSpawn.h"

#include "online/NetworkObjectPolicy.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "online/PlayerNameTag.h"
#include "platform/carkit/CarController.h"
#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/Time.h"
#include "tests/online/OnlineTest.h"

#include <gtest/gtest.h>

namespace online_test {
namespace {

using online::OnlineSpawn;
constexpr int kPeer = 2;
// The view ids under which the peer's objects are made; its calls and the lookups below use the
// same ones.
constexpr int kPeerCar = 2001;
constexpr int kPeerCharacter = 2002;

class OnlineSpawnTest : public OnlineTest {
protected:
    // The multiplayer switch and the player number must be set before StartRace, since the spawn
    // reads them. A failed assertion here keeps the test body from running without a character.
    void SetUp() override {
        SK_API::SetMultiplayer(true);
        client->me.customProperties["pNr"] = std::uint8_t{9};  // beyond the last spawn point
        StartRace();
        ASSERT_TRUE(Manager().currentPlayerCharacter);
        Frames(2);
    }

    engine::GameObject& MyCar() { return Manager().currentPlayerCar->gameObject(); }
    engine::GameObject& MyCharacter() { return Manager().currentPlayerCharacter->gameObject(); }
    // The character hangs two levels below the car, under its DrivingPosition, so the car is the
    // parent's parent. All conditions must hold together: a character that is attached but still
    // has its walker on does not count as seated.
    static bool Seated(engine::GameObject& character, engine::GameObject& car) {
        const engine::Transform* parent = character.transform().parent();
        return parent && parent->parent() == &car.transform() && parent->gameObject().name() == "DrivingPosition" &&
               character.transform().localScale().x == OnlineSpawn::kSeatedScale &&
               !character.GetComponent<character::ThirdPersonController>()->enabled() &&
               character.GetComponent<anim::Animator>()->GetBool("Driving");
    }
    // A copy's walker stays off: the stream moves it.
    static bool OnFoot(engine::GameObject& character) {
        // The walker must be on for the owner and off for a copy, so one comparison covers both.
        // Leaving the seat must also bring the scale back to 1.
        const bool mine = character.GetComponent<net::NetworkView>()->IsMine();
        return character.transform().parent() == nullptr && character.transform().localScale().x == 1.0f &&
               character.GetComponent<character::ThirdPersonController>()->enabled() == mine &&
               !character.GetComponent<anim::Animator>()->GetBool("Driving");
    }
    // An empty reference counts as inactive.
    bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

    // What the room's cache holds of a peer who came before: its car and character, and its calls.
    void PeerArrives() {
        client->Join(kPeer, "Rasha");
        ASSERT_NE(client->InstantiateFor(kPeer, "Player Cars/Dune Runner", kPeerCar, {60, 0.5f, 60}), nullptr);
        ASSERT_NE(client->InstantiateFor(kPeer, OnlineSpawn::CharacterPath(2), kPeerCharacter, {62, 0, 60}), nullptr);
    }
    // "spawn" is a short form for the spawn call, which carries only the car's id. Any other entry
    // is used as the call's own name and carries the character's id, then the car's.
    void PeerCalls(const std::vector<std::string>& calls) {
        for (const std::string& call : calls) {
            if (call == "spawn") client->Deliver(kPeer, kManagerView(), OnlineSpawn::kPlayerSpawnedCall, {kPeerCar});
            else client->Deliver(kPeer, kManagerView(), call, {kPeerCharacter, kPeerCar});
        }
    }
    int kManagerView() { return Manager().GetComponent<net::NetworkView>()->viewId(); }
    engine::GameObject& PeerCharacter() { return net::NetworkView::Find(kPeerCharacter)->gameObject(); }
    engine::GameObject& PeerCar() { return net::NetworkView::Find(kPeerCar)->gameObject(); }
};

TEST_F(OnlineSpawnTest, SpawnsCarAndSeatedCharacterAtTheLastPointForALargeNumber) {
    const engine::Transform& last = *Manager().spawnPoints.back();
    // The number 9 lies past the end of the list, so the last point is used. The car need only be
    // near it, because frames have already run since the spawn.
    EXPECT_LT(engine::Vector3::Distance(MyCar().transform().position(), last.position()), 2.0f);
    EXPECT_TRUE(Seated(MyCharacter(), MyCar()));
    EXPECT_TRUE(Active(Manager()._vehicleCamera));
    EXPECT_FALSE(Active(Manager()._characterCanvas));
    EXPECT_EQ(Manager().allNetworkPlayers.size(), 1u);
    // The spawn and the entry are kept in the room for later joiners.
    ASSERT_GE(client->sent.size(), 2u);
    // The order matters to later joiners: the car has to be registered before the entry that
    // refers to it is replayed.
    EXPECT_EQ(client->sent[0].name, OnlineSpawn::kPlayerSpawnedCall);
    EXPECT_TRUE(client->sent[0].buffered);
    EXPECT_EQ(client->sent[1].name, OnlineSpawn::kEnterVehicleCall);
    EXPECT_TRUE(log.Contains("[EnterVehicle] Sending RPC_EnterVehicle - Character ID: "));
    EXPECT_EQ(MyCar().GetComponent<SK_PlayerManager>()->nickName, client->me.nickName);
}

TEST_F(OnlineSpawnTest, LeavesTheCarWalksTenMetresAndGetsBackIn) {
    Manager().ExitVehicle();
    ASSERT_TRUE(OnFoot(MyCharacter()));
    EXPECT_TRUE(Active(Manager()._characterCamera));
    EXPECT_FALSE(Active(Manager()._vehicleCanvas));
    EXPECT_FALSE(MyCar().GetComponent<carkit::CarController>()->engineRunning());
    const engine::Vector3 start = MyCharacter().transform().position();
    EXPECT_NEAR(start.x, MyCar().transform().position().x + 2.0f, 0.01f);

    auto* walker = MyCharacter().GetComponent<character::ThirdPersonController>();
    walker->inputs.move = {0.0f, 1.0f};
    // The limit of 600 frames turns a walker that is stuck into a failed distance check instead of
    // an endless loop.
    for (int i = 0; i < 600 && engine::Vector3::Distance(MyCharacter().transform().position(), start) < 10.0f; ++i)
        Frames(1);
    walker->inputs.move = {};
    EXPECT_GE(engine::Vector3::Distance(MyCharacter().transform().position(), start), 10.0f);
    EXPECT_TRUE(MyCharacter().GetComponent<anim::Animator>()->HasParameter("isWalking"));

    // Called directly from ten metres away, so the call itself must seat the character whatever
    // the distance.
    Manager().EnterVehicle();
    EXPECT_TRUE(Seated(MyCharacter(), MyCar()));
    EXPECT_TRUE(Active(Manager()._vehicleCamera));
}

// A late joiner replays the room's cache in order and ends where the others are.
struct Replay {
    // Becomes the test's suffix through the name function below, so it must be unique and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> calls;
    bool seated;
};

class LateJoinerReplay : public OnlineSpawnTest, public ::testing::WithParamInterface<Replay> {};

TEST_P(LateJoinerReplay, EndsInTheSameState) {
    PeerArrives();
    PeerCalls(GetParam().calls);
    Frames(2);
    // The map is keyed by the car's view id. Its size of two is the local player plus the peer, so
    // a repeated spawn call must not add a third entry.
    EXPECT_EQ(Manager().allNetworkPlayers.count(kPeerCar), 1u);
    EXPECT_EQ(Manager().allNetworkPlayers.size(), 2u);
    if (GetParam().seated) EXPECT_TRUE(Seated(PeerCharacter(), PeerCar()));
    else EXPECT_TRUE(OnFoot(PeerCharacter()));
    auto* tag = PeerCharacter().GetComponent<Orvanta::PlayerNameTag>();
    // The name shows only on foot and is hidden while the character sits in a car.
    EXPECT_EQ(tag->nameText->gameObject().activeSelf(), !GetParam().seated);
    EXPECT_EQ(tag->nameText->text(), "Rasha");
    // Another player's exit never touches this client's own cameras or engine.
    EXPECT_TRUE(Active(Manager()._vehicleCamera));
    EXPECT_TRUE(MyCar().GetComponent<carkit::CarController>()->engineRunning());
}

// The last row repeats the spawn after the entry: it must neither unseat the character nor
// register the car again.
INSTANTIATE_TEST_SUITE_P(
    Table, LateJoinerReplay,
    ::testing::Values(Replay{"SpawnedAndSeated", {"spawn", "RPC_EnterVehicle"}, true},
                      Replay{"Left", {"spawn", "RPC_EnterVehicle", "RPC_ExitVehicle"}, false},
                      Replay{"BackIn", {"spawn", "RPC_EnterVehicle", "RPC_ExitVehicle", "RPC_EnterVehicle"}, true},
                      Replay{"SpawnTwice", {"spawn", "RPC_EnterVehicle", "spawn"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineSpawnTest, CallsAreObeyedOnlyFromTheOwner) {
    PeerArrives();
    PeerCalls({"spawn", "RPC_EnterVehicle"});
    client->Join(3, "Intruder");
    // Player 3 tries to pull player 2 out of the car, and to register player 2's car again as its own.
    client->Deliver(3, kManagerView(), OnlineSpawn::kExitVehicleCall, {kPeerCharacter, kPeerCar});
    EXPECT_TRUE(Seated(PeerCharacter(), PeerCar()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "RPC_ExitVehicle from player 3 ignored"));
    // And to seat player 2's character in this client's car.
    const int mine = MyCar().GetComponent<net::NetworkView>()->viewId();
    // Here the sender owns the character but not the car, so owning one of the two is not enough.
    client->Deliver(kPeer, kManagerView(), OnlineSpawn::kEnterVehicleCall, {kPeerCharacter, mine});
    EXPECT_TRUE(Seated(PeerCharacter(), PeerCar()));
    // Wrong argument types do nothing.
    client->Deliver(kPeer, kManagerView(), OnlineSpawn::kExitVehicleCall, {1.5f, kPeerCar});
    EXPECT_TRUE(Seated(PeerCharacter(), PeerCar()));
}

TEST_F(OnlineSpawnTest, PeersMayCreateOnlyCarsAndCharactersAndFewOfThem) {
    struct Case {
        const char* path;
        bool made;
    };
    for (const Case c : {Case{"UI/SK_UI_NetworkPlayerScore", false}, Case{"Player Cars/../UI/x", false},
                         Case{"Particles/Tyre Smoke", false}, Case{"Prefabs/Characters/MainCharacter_x", false},
                         Case{"Player Cars/Sandviper", true}, Case{"Prefabs/Characters/MainCharacter_2", true}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(online::NetworkObjectPolicy::Admit(5, c.path), c.made);
    }
    int made = 0;
    // Each attempt has its own view id, so none fails over a duplicate. The limit must stay below
    // ten, or the loop would never reach a refusal.
    for (int i = 0; i < 10; ++i)
        made += client->InstantiateFor(5, "Prefabs/Characters/MainCharacter_1", 5001 + i) != nullptr;
    EXPECT_EQ(made, online::NetworkObjectPolicy::kMaxObjectsPerPlayer);
    // Each kind of refusal is logged once for the player, however often it happens: the four bad
    // paths above give a single line.
    EXPECT_EQ(log.Count("may not create"), 1);
    EXPECT_EQ(log.Count("no more are made for it"), 1);
}

} // namespace
} // namespace online_test
