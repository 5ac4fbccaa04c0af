// A match player in a room of the room service on the loopback transport: the character and car it
// makes for its owner, the links that feed its coins, and the paths it refuses to make.
#include "online/MatchPlayer.h"

#include "core/PlayerCharacter.h"
#include "core/PlayerVehicle.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/net/ServiceClient.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace online_test {
namespace {

constexpr const char* kLinkedCar = "Player Cars/Linked Car";

class MatchPlayerTest : public game_testing::GameTest {
protected:
    // Messages move only when the network is delivered and the client serviced, so a Settle
    // follows both Connect and CreateRoom before the next step relies on the result. The check at
    // the end reports a room that was never entered, which a test expecting no objects could not
    // tell by itself.
    MatchPlayerTest() {
        game::RegisterGameContent();
        // A car model that carries the older drift scorer.
        engine->RegisterTemplate(kLinkedCar, [](engine::GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<PlayerVehicle>();
        });
        auto owned = std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; });
        // Taken before the move below, which hands ownership to net::Network and leaves owned
        // empty.
        client = owned.get();
        net::Network::Use(std::move(owned));
        (void)client->Connect();
        Settle();
        net::RoomOptions options;
        options.maxPlayers = 7;
        (void)client->CreateRoom("Dunes", options);
        Settle();
        EXPECT_TRUE(client->InRoom());
    }
    // Test time moves only here. Each round adds 0.02 s, delivers what the network holds, lets the
    // client handle it and then runs one frame. The default eight rounds pass 0.16 s, enough for a
    // request and its answer to travel.
    void Settle(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            now += 0.02;
            network.Deliver();
            client->Service();
            Frames(1);
        }
    }
    // The object stays inactive until its owner and both paths are set, so the match player wakes
    // with them in place. The closing Settle gives its spawns time to reach the room before a test
    // reads the results.
    Orvanta::MatchPlayer& Match(int ownerActor, std::string character, std::string car) {
        auto& object = engine::GameObject::Create("MatchPlayer");
        object.SetActive(false);
        object.AddComponent<net::NetworkView>().SetOwnerActor(ownerActor);
        auto& match = object.AddComponent<Orvanta::MatchPlayer>();
        match.characterResource = std::move(character);
        match.carResource = std::move(car);
        object.SetActive(true);
        Settle();
        return match;
    }
    // What the room keeps for later joiners: the calls' names, in order.
    std::vector<std::string> RoomCache() {
        std::vector<std::string> names;
        if (auto room = network.service().FindRoom("Dunes"))
            for (const auto& entry : room->cache) names.push_back(entry.second);
        return names;
    }
    int Me() const { return client->LocalPlayer().actorNumber; }

    // Declared ahead of network, whose clock reads it: members are initialised in order of
    // declaration.
    double now = 0;
    net::LoopbackNetwork network{[this] { return now; }};
    net::ServiceClient* client = nullptr;
};

TEST_F(MatchPlayerTest, TheOwnersMatchPlayerMakesAndLinksItsCharacterAndCarAtTheOrigin) {
    // The stored value counts from zero and the character names from one, so 2 picks
    // MainCharacter_3. The empty character path in the next call is what makes the stored choice
    // count.
    prefs::Prefs::SetInt("Character", 2);
    Orvanta::MatchPlayer& match = Match(Me(), "", kLinkedCar);
    engine::GameObject* character = match.character();
    engine::GameObject* car = match.car();
    ASSERT_NE(character, nullptr);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(character->name(), "MainCharacter_3");  // the stored choice
    for (engine::GameObject* made : {character, car}) {
        SCOPED_TRACE(made->name());
        const auto* view = made->GetComponent<net::NetworkView>();
        EXPECT_EQ(view->ownerActor(), Me());
        EXPECT_TRUE(view->IsMine());
        // View ids come in blocks per actor, so integer division by the block size gives the
        // owner's number.
        EXPECT_EQ(view->viewId() / net::RoomService::kViewIdsPerActor, Me());
        EXPECT_EQ(made->transform().position(), engine::Vector3::zero());
    }
    // Both are in the room for players who join later.
    EXPECT_EQ(RoomCache(), (std::vector<std::string>{net::ServiceClient::kInstantiateCall,
                                                     net::ServiceClient::kInstantiateCall}));

    // Coins come in through the car and drift points through the character. Drift points add up: 7
    // and then 5 give 12.
    car->GetComponent<PlayerVehicle>()->UpdateCoins(50);
    character->GetComponent<PlayerCharacter>()->UpdateDriftingPoints(7);
    character->GetComponent<PlayerCharacter>()->UpdateDriftingPoints(5);
    EXPECT_EQ(match.Coins(), 50);
    EXPECT_EQ(match.DriftingCoins(), 12);
}

TEST_F(MatchPlayerTest, OnlyPathsOtherPlayersMayCreateAreMade) {
    const struct {
        const char* name;
        const char* character;
        const char* car;
        bool characterMade, carMade;
    } cases[] = {
        {"the player's own choice", "", "", true, true},
        {"a score line as the character", "UI/SK_UI_NetworkPlayerScore", kLinkedCar, false, true},
        {"a path step in the car", "Prefabs/Characters/MainCharacter_1", "Player Cars/../Secret", true, false},
        {"no character number", "Prefabs/Characters/MainCharacter_", kLinkedCar, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Only the growth is compared, so calls left by earlier cases do not matter. Two accepted
        // paths add two calls, one refused path leaves one.
        const std::size_t cached = RoomCache().size();
        Orvanta::MatchPlayer& match = Match(Me(), c.character, c.car);
        EXPECT_EQ(match.character() != nullptr, c.characterMade);
        EXPECT_EQ(match.car() != nullptr, c.carMade);
        EXPECT_EQ(RoomCache().size() - cached, static_cast<std::size_t>(c.characterMade) + c.carMade);
        // The error must appear exactly when at least one path was refused, which is why the log
        // is cleared for each case.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "is not a networked object players may create"),
                  !c.characterMade || !c.carMade);
        for (engine::GameObject* made : {match.character(), match.car()})
            if (made) engine::Engine::Destroy(made);
        engine::Engine::Destroy(&match.gameObject());
        Settle(1);
    }
}

TEST_F(MatchPlayerTest, AModelWithoutALinkIsLeftUnlinkedWithAWarning) {
    // This model lacks the component that feeds the match player, which costs it the link but not
    // its creation.
    Orvanta::MatchPlayer& match = Match(Me(), "Prefabs/Characters/MainCharacter_1", "Player Cars/Sandviper");
    ASSERT_NE(match.car(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sandviper has no PlayerVehicle to link"));
    // The character template carries its link.
    EXPECT_EQ(match.character()->GetComponent<PlayerCharacter>()->matchPlayer.Get(), &match);
}

TEST_F(MatchPlayerTest, AnotherPlayersMatchPlayerMakesNothingHere) {
    // One above the local actor number makes the object someone else's, and only the owner's
    // client may spawn for it.
    Orvanta::MatchPlayer& match = Match(Me() + 1, "", kLinkedCar);
    EXPECT_EQ(match.character(), nullptr);
    EXPECT_EQ(match.car(), nullptr);
    EXPECT_TRUE(RoomCache().empty());
}

} // namespace
} // namespace online_test
