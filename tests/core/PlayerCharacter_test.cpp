/*
 * Checks that a character passes drifting points to the match player linked to it, drops them when
 * there is none, and refuses a component of the wrong kind. The character holds the link itself,
 * so the tests assign it first, then send points and read the fake's balances.
 */
#include "core/PlayerCharacter.h"

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

// Keeps the two balances apart, so a test can see which one the character changed.
class FakeMatchPlayer final : public engine::Script, public PlayerVehicle::MatchPlayerLink {
public:
    int coins = 0, driftingCoins = 0;
    int Coins() const override { return coins; }
    void SetCoins(int value) override { coins = value; }
    int DriftingCoins() const override { return driftingCoins; }
    void SetDriftingCoins(int value) override { driftingCoins = value; }
};
class NotAMatchPlayer final : public engine::Script {};

using PlayerCharacterTest = testing_support::EngineTest;

TEST_F(PlayerCharacterTest, DriftingPointsGoToTheLinkedMatchPlayerWhileItLives) {
    auto& character = engine->CreateObject("Character").AddComponent<PlayerCharacter>();
    character.UpdateDriftingPoints(3);  // nothing linked
    auto& match = engine->CreateObject("MatchPlayer").AddComponent<FakeMatchPlayer>();
    character.AssignMatchPlayer(&match);
    character.UpdateDriftingPoints(3);
    character.UpdateDriftingPoints(4);
    // 3 + 4 = 7: the 3 sent before linking was dropped, not held back for later.
    EXPECT_EQ(match.driftingCoins, 7);
    EXPECT_EQ(match.coins, 0);
    engine::Engine::DestroyImmediate(&match.gameObject());
    character.UpdateDriftingPoints(5);  // gone: nothing, no dangling link
    EXPECT_FALSE(character.matchPlayer);
}

TEST_F(PlayerCharacterTest, AComponentThatIsNoMatchPlayerIsRefused) {
    auto& character = engine->CreateObject("Character").AddComponent<PlayerCharacter>();
    auto& other = engine->CreateObject("Other").AddComponent<NotAMatchPlayer>();
    character.AssignMatchPlayer(&other);
    // A refused component leaves the link empty and logs a warning.
    EXPECT_FALSE(character.matchPlayer);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not a match player"));
}

} // namespace
