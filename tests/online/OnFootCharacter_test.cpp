/*
 * Checks characters on foot from both sides: a peer's copy, which follows received state, and the
 * local player's own character, which follows input. Peer copies are made through InstantiateFor
 * and fed by handing value lists straight to OnSerializeView, so no network traffic is needed.
 * Local characters come from Instantiate and are driven through their walker or emote component.
 * Both kinds get a frame after creation before their behaviour is checked, and later results
 * depend on how many frames have run.
 */
#include "online/CharacterControllerNetwork.h"
#include "online/CharacterEmotesController.h"
#include "online/OnlineSpawn.h"
#include "online/PlayerNameTag.h"
#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "tests/online/OnlineTest.h"

#include <gtest/gtest.h>

#include <limits>

namespace online_test {
namespace {

constexpr int kPeer = 2;

class OnFootCharacterTest : public OnlineTest {
protected:
    // The peer joins before its character is made, so the name tag has a nickname to show.
    // EXPECT_NE is used because the ASSERT forms do not compile in a function that returns a
    // value.
    engine::GameObject& PeerCharacter(engine::Vector3 at = {}) {
        client->Join(kPeer, "Rasha");
        engine::GameObject* c = client->InstantiateFor(kPeer, online::OnlineSpawn::CharacterPath(1), 2002, at);
        EXPECT_NE(c, nullptr);
        Frames(1);
        return *c;
    }
    // The values must come in the order the component reads them: position, rotation, then three
    // flags, the first of which drives isWalking. The sender and view id match those PeerCharacter
    // used.
    static void Receive(engine::GameObject& character, std::vector<net::Value> values) {
        auto stream = net::StateStream::ForReading(std::move(values));
        character.GetComponent<Orvanta::CharacterControllerNetwork>()->OnSerializeView(stream, {kPeer, 0, 2002});
    }
};

TEST_F(OnFootCharacterTest, CopyEasesTowardTheReceivedPoseAndTakesTheFlags) {
    engine::GameObject& copy = PeerCharacter();
    EXPECT_FALSE(copy.GetComponent<character::ThirdPersonController>()->enabled());
    Receive(copy, {engine::Vector3{10, 0, 0}, engine::Quaternion::identity(), true, false, false});
    EXPECT_TRUE(copy.GetComponent<anim::Animator>()->GetBool("isWalking"));
    // The tolerance is tight enough to tell the easing apart: a linear step of 0.1 gives 1.0 out
    // of 10, while an exponential one would give about 0.95 and fail.
    Frames(1, 0.01f);
    // A tenth of the way in a hundredth of a second.
    EXPECT_NEAR(copy.transform().position().x, 1.0f, 0.01f);
}

TEST_F(OnFootCharacterTest, BadCharacterStatesAreRefused) {
    engine::GameObject& copy = PeerCharacter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<net::Value> values;
        const char* warning;
    };
    // The first two cases carry a true walking flag beside a bad pose, so an idle animator
    // afterwards shows that a state is refused whole and not applied in part. An all-zero
    // quaternion has no length and describes no rotation.
    const std::vector<Case> cases{
        {"NaN", {engine::Vector3{nan, 0, 0}, engine::Quaternion::identity(), true, false, false}, "out of range"},
        {"ZeroRotation", {engine::Vector3{}, engine::Quaternion{0, 0, 0, 0}, true, false, false}, "out of range"},
        {"WrongType", {engine::Vector3{5, 0, 0}, engine::Quaternion::identity(), 1.0f, false, false}, "not read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receive(copy, c.values);
        EXPECT_FALSE(copy.GetComponent<Orvanta::CharacterControllerNetwork>()->stateReceived);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
        EXPECT_FALSE(copy.GetComponent<anim::Animator>()->GetBool("isWalking"));
    }
}

TEST_F(OnFootCharacterTest, NameTagShowsTheOwnerAndHidesOnTheLocalCharacter) {
    engine::GameObject& copy = PeerCharacter();
    auto* tag = copy.GetComponent<Orvanta::PlayerNameTag>();
    EXPECT_EQ(tag->nameText->text(), "Rasha");
    EXPECT_TRUE(tag->nameTagTransform->gameObject().activeSelf());
    engine::GameObject* mine =
        client->Instantiate(online::OnlineSpawn::CharacterPath(1), {}, engine::Quaternion::identity(), 0);
    Frames(1);
    EXPECT_FALSE(mine->GetComponent<Orvanta::PlayerNameTag>()->nameTagTransform->gameObject().activeSelf());
}

TEST_F(OnFootCharacterTest, AnEarlierEmoteEndsEmotingWhileALaterOnePlays) {
    engine::GameObject* mine =
        client->Instantiate(online::OnlineSpawn::CharacterPath(1), {}, engine::Quaternion::identity(), 0);
    Frames(1);
    auto* emotes = mine->GetComponent<Orvanta::CharacterEmotesController>();
    auto* animator = mine->GetComponent<anim::Animator>();
    emotes->PlayEmote();
    EXPECT_EQ(animator->Override("Emote")->name, "Dance");  // the first play takes the entry at index 1
    Frames(30);
    emotes->PlayEmote();
    EXPECT_EQ(animator->Override("Emote")->name, "Wave");
    // This is 125 frames after the first play but only 95 after the second, so the first emote's
    // end has come while the second is still running.
    Frames(60 + 35);
    EXPECT_FALSE(animator->GetBool("Emoting"));  // 2 s after the first press
}

TEST_F(OnFootCharacterTest, WalkerMovesRelativeToTheViewAndJumpsBackToTheGround) {
    engine::GameObject* mine =
        client->Instantiate(online::OnlineSpawn::CharacterPath(1), {}, engine::Quaternion::identity(), 0);
    Frames(1);
    auto* walker = mine->GetComponent<character::ThirdPersonController>();
    auto& view = engine::GameObject::Create("View");
    // With this heading, forward input must move the walker along x. If the view were ignored, the
    // distance would show up in z instead.
    view.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // looking along +x
    walker->viewHeading = &view.transform();
    walker->inputs.move = {0, 1};
    walker->inputs.run = true;
    Frames(60);
    EXPECT_NEAR(mine->transform().position().x, 4.0f, 0.2f);
    EXPECT_NEAR(mine->transform().position().z, 0.0f, 0.05f);
    EXPECT_TRUE(mine->GetComponent<anim::Animator>()->GetBool("isRunning"));
    // Clearing move and run first leaves the jump as the only input, so the height checks see
    // nothing else.
    walker->inputs = {};
    walker->inputs.jump = true;
    Frames(10);
    EXPECT_GT(mine->transform().position().y, 0.5f);
    Frames(120);
    EXPECT_FLOAT_EQ(mine->transform().position().y, 0.0f);
}

} // namespace
} // namespace online_test
