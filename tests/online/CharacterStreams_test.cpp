// The two character streams between an owner and its copies, and the rigid-body walker a model may
// carry.
#include "online/CharacterControllerMultiplayer.h"
#include "online/CharacterControllerNetwork.h"
#include "online/CharacterNetworked.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDriver.h"
#include "tests/online/OnlineTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace online_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The other player in these tests; it has to differ from the local actor, since ownership decides
// who writes and who follows.
constexpr int kPeer = 2;

// Stands an owner's character and another player's copy side by side in one process and carries
// the state between them by hand, so each test decides exactly which values arrive.
class CharacterStreamsTest : public OnlineTest {
protected:
    // A character owned by `actor` whose view streams the listed components in that order.
    template <class... Streams>
    engine::GameObject& Character(const char* name, int actor, int viewId) {
        // The fold below adds the components from left to right. That order is the layout of the
        // message: the values are written and read segment by segment with no names, so an owner
        // and its copy must list the same streams in the same order.
        auto& object = engine::GameObject::Create(name);
        auto& view = object.AddComponent<net::NetworkView>();
        view.SetOwnerActor(actor);
        EXPECT_TRUE(view.SetViewId(viewId));
        object.AddComponent<anim::Animator>();
        (view.AddObserved(object.AddComponent<Streams>()), ...);
        return object;
    }
    // Collects what the owner's view would send, without sending it.
    static net::StateStream Written(engine::GameObject& owner) {
        net::StateStream out = net::StateStream::ForWriting();
        owner.GetComponent<net::NetworkView>()->SerializeState(out, {kLocalActor, 0, 0});
        return out;
    }
    // Hands the copy a message written out by the test, as if the peer had sent it. The list has
    // to follow the copy's stream order, unless a bad message is the point.
    static void Deliver(engine::GameObject& copy, std::vector<net::Value> values) {
        auto in = net::StateStream::ForReading(std::move(values));
        copy.GetComponent<net::NetworkView>()->SerializeState(in, {kPeer, 0, 2001});
    }
};

TEST_F(CharacterStreamsTest, ACopyFollowsTheOwnersPoseOverTheWireSmoothlyOrAtOnce) {
    client->Join(kPeer, "Rasha");
    engine::GameObject& smoothOwner = Character<Orvanta::CharacterControllerNetwork>("SmoothOwner", kLocalActor, 1001);
    engine::GameObject& snapOwner = Character<Orvanta::CharacterNetworked>("SnapOwner", kLocalActor, 1002);
    engine::GameObject& smoothCopy = Character<Orvanta::CharacterControllerNetwork>("SmoothCopy", kPeer, 2001);
    engine::GameObject& snapCopy = Character<Orvanta::CharacterNetworked>("SnapCopy", kPeer, 2002);
    Frames(1);
    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    for (engine::GameObject* owner : {&smoothOwner, &snapOwner})
        owner->transform().SetPositionAndRotation({10, 0, 0}, turned);
    // Set only on the eased owner, whose stream carries the animator's flags as well as the pose.
    smoothOwner.GetComponent<anim::Animator>()->SetBool("isRunning", true);

    const struct {
        const char* name;
        engine::GameObject& owner;
        engine::GameObject& copy;
        // Easing covers a tenth of the 10 metre gap in this frame, leaving the copy at x 1, while
        // snapping lands on 10 at once.
        float xAfterOneFrame;  // a frame of 0.01 s
    } cases[] = {{"eased", smoothOwner, smoothCopy, 1.0f}, {"snapped", snapOwner, snapCopy, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state goes through real bytes and back, so the encoding is tested too and not only
        // the reading of values in memory.
        auto bytes = net::StateStream::FromBytes(Written(c.owner).ToBytes());
        ASSERT_TRUE(bytes.ok());
        net::StateStream wire = std::move(bytes).value();
        c.copy.GetComponent<net::NetworkView>()->SerializeState(wire, {kPeer, 0, 2001});
        EXPECT_FALSE(wire.HasError());
        EXPECT_EQ(wire.Position(), wire.Count());  // the whole segment read, nothing left over
    }
    // Checked before the next frame: animator flags are taken as the message arrives, and only the
    // movement is eased.
    EXPECT_TRUE(smoothCopy.GetComponent<anim::Animator>()->GetBool("isRunning"));
    // The frame length is fixed because the eased distance depends on it.
    Frames(1, 0.01f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.copy.transform().position().x, c.xAfterOneFrame, 0.01f);
    }
    // Only the snapping copy can be compared with the full turn here; the eased one has had a
    // single short frame.
    EXPECT_NEAR(Quaternion::Angle(snapCopy.transform().rotation(), turned), 0.0f, 0.1f);
}

TEST_F(CharacterStreamsTest, AValueOfTheWrongTypeSkipsTheRestOfTheMessage) {
    client->Join(kPeer, "Rasha");
    // Both streams on one view: the snapping one first, the easing one after it.
    engine::GameObject& copy =
        Character<Orvanta::CharacterNetworked, Orvanta::CharacterControllerNetwork>("Copy", kPeer, 2001);
    Frames(1);
    // A copy of the position, to compare with after the bad message.
    const Vector3 start = copy.transform().position();
    // The first segment's rotation is a float: neither it nor the next segment takes anything, though
    // the values after the bad one would read as a whole second segment.
    Deliver(copy, {Vector3{5, 0, 0}, 1.0f, Vector3{7, 0, 0}, Quaternion::identity(), true, true, false});
    // The position in front of the bad value was readable, yet it is not used: a segment is
    // applied only once all of it has been read.
    EXPECT_EQ(copy.transform().position(), start);
    // The second stream must not start reading after a fault in the first. Its position, rotation
    // and three flags are all there and well typed, so it would have accepted them.
    EXPECT_FALSE(copy.GetComponent<Orvanta::CharacterControllerNetwork>()->stateReceived);
    EXPECT_FALSE(copy.GetComponent<anim::Animator>()->GetBool("isWalking"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not read"));
    // A good message after it is taken whole.
    Deliver(copy, {Vector3{5, 0, 0}, Quaternion::identity(), Vector3{7, 0, 0}, Quaternion::identity(), true, false, false});
    // The first segment places the copy at 5. The second stream's 7 is a target to ease towards,
    // and no frame has run since it arrived.
    EXPECT_EQ(copy.transform().position(), (Vector3{5, 0, 0}));
    EXPECT_TRUE(copy.GetComponent<Orvanta::CharacterControllerNetwork>()->stateReceived);
    EXPECT_TRUE(copy.GetComponent<anim::Animator>()->GetBool("isWalking"));
}

// The limit holds for each axis and includes its end: 100000 on two axes at once is taken,
// although that point is over 141000 metres from the origin, and 100001 on one axis is refused. A
// rotation may be somewhat off unit length, as 1.2 is, but 0 and 2 are refused.
TEST_F(CharacterStreamsTest, APoseFromAPeerIsTakenOnlyWhenFiniteAndInRange) {
    client->Join(kPeer, "Rasha");
    engine::GameObject& copy = Character<Orvanta::CharacterNetworked>("Copy", kPeer, 2001);
    Frames(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Vector3 position;
        Quaternion rotation;
        bool taken;
    } cases[] = {
        {"ordinary", {120, 3, -40}, Quaternion::Euler(0, 30, 0), true},
        {"edge of the world", {100000, 0, -100000}, Quaternion::identity(), true},
        {"unnormalised rotation", {1, 0, 1}, Quaternion{0, 0, 0, 1.2f}, true},
        {"NaN position", {nan, 0, 0}, Quaternion::identity(), false},
        {"infinite position", {0, inf, 0}, Quaternion::identity(), false},
        {"beyond the world", {0, 0, 100001}, Quaternion::identity(), false},
        {"zero rotation", {0, 0, 0}, Quaternion{0, 0, 0, 0}, false},
        {"NaN rotation", {0, 0, 0}, Quaternion{nan, 0, 0, 1}, false},
        {"huge rotation", {0, 0, 0}, Quaternion{0, 0, 0, 2.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a pose that no row sends, so a refused message shows as an
        // unchanged position and a pose taken earlier cannot be mistaken for it.
        copy.transform().SetPositionAndRotation({-1, -1, -1}, Quaternion::identity());
        Deliver(copy, {c.position, c.rotation});
        const Vector3 p = copy.transform().position();
        if (c.taken) {
            EXPECT_EQ(p, c.position);
            // The product of a rotation with itself is its squared length. The 1.2 row would give
            // 1.44 if the rotation were stored as received, so it has to be normalised on the way
            // in.
            EXPECT_NEAR(Quaternion::Dot(copy.transform().rotation(), copy.transform().rotation()), 1.0f, 1e-4f);
        } else {
            EXPECT_EQ(p, (Vector3{-1, -1, -1}));
        }
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "out of range"));
    // Once per sender and cause, however many poses were bad.
    EXPECT_EQ(log.Count("out of range"), 1);
}

// ---------------------------------------------------------------- the rigid-body walker

class WalkerTest : public OnlineTest {
protected:
    // The box is 1 metre thick and centred at -0.5, so characters stand at height 0. It gets its
    // own layer because the walkers look for ground on that layer alone.
    WalkerTest() {
        input::Input::ResetAxes();
        input::Input::SetSource(keys);
        auto& ground = engine::GameObject::Create("Ground");
        ground.SetLayer(kGroundLayer);
        ground.AddComponent<physics::BoxCollider>(Vector3{0, -0.5f, 0}, Vector3{40, 1, 40});
    }
    // Input is global, so the scripted keys are taken out again before the next test.
    ~WalkerTest() override { input::Input::SetSource(nullptr); }

    static constexpr int kGroundLayer = 9;

    // A character standing on the ground, owned by `actor`.
    Orvanta::CharacterControllerMultiplayer& Walker(int actor, Vector3 at = {}) {
        // The character and its HUD are named by owner, so the path HUD/RunButton leads to the
        // local player's button even when a second walker exists.
        auto& object = engine::GameObject::Create(actor == kLocalActor ? "Mine" : "Theirs");
        object.transform().SetPosition(at);
        object.AddComponent<net::NetworkView>().SetOwnerActor(actor);
        object.AddComponent<anim::Animator>();
        // Centred at 0.9 with a height of 1.8, the body has its underside at the object's origin,
        // which puts its feet on the ground.
        object.AddComponent<physics::BoxCollider>(Vector3{0, 0.9f, 0}, Vector3{0.6f, 1.8f, 0.6f});
        auto& body = object.AddComponent<physics::Rigidbody>(70.0f);
        // Physics may move the body but not tip it over, so a turn comes from the walker.
        body.SetConstraints(physics::FreezeRotation);
        auto& walker = object.AddComponent<Orvanta::CharacterControllerMultiplayer>();
        // A child left at the origin, which places the ground test at the character's feet.
        walker.groundCheck = &engine::GameObject::Create("GroundCheck", &object.transform()).transform();
        // Leaves out the character's own collider, which would otherwise count as ground.
        walker.groundLayer = physics::LayerMask::Of(kGroundLayer);
        walker.jumpForce = 5.0f * 70.0f;  // 5 m/s for this body
        auto& hud = engine::GameObject::Create(actor == kLocalActor ? "HUD" : "TheirHUD");
        hud.AddComponent<ui::Canvas>();
        walker.runButton = &engine::GameObject::Create("RunButton", &hud.transform()).AddComponent<ui::Button>();
        return walker;
    }
    static physics::Rigidbody& Body(Orvanta::CharacterControllerMultiplayer& walker) {
        return *walker.GetComponent<physics::Rigidbody>();
    }

    std::shared_ptr<input::ScriptedInputSource> keys = std::make_shared<input::ScriptedInputSource>();
};

// The log counts follow the changes: one message on first contact, one on leaving the ground and
// one on landing again, however many frames pass in between.
TEST_F(WalkerTest, AGroundedCharacterJumpsOnTheJumpButtonAndLogsOnlyWhenGroundingChanges) {
    auto& walker = Walker(kLocalActor);
    Frames(30);
    EXPECT_TRUE(walker.isGrounded);
    auto* animator = walker.GetComponent<anim::Animator>();
    EXPECT_TRUE(animator->GetBool("isGrounded"));
    EXPECT_FALSE(animator->GetBool("isJumping"));
    EXPECT_EQ(log.Count("Character is grounded"), 1);

    keys->TapButton("Jump");
    Frames(2);  // the impulse goes in at the physics step after the press
    // An impulse of 350 on 70 kilograms gives 5 metres per second; the tolerance leaves room for
    // the gravity that has acted since.
    EXPECT_NEAR(Body(walker).velocity().y, 5.0f, 0.5f);
    Frames(20);
    EXPECT_FALSE(walker.isGrounded);
    EXPECT_TRUE(animator->GetBool("isJumping"));
    EXPECT_GT(walker.transform().position().y, 0.5f);
    // A jump at 5 metres per second lasts about one second under normal gravity, so the character
    // is back down well within these frames.
    Frames(120);
    EXPECT_TRUE(walker.isGrounded);
    EXPECT_EQ(log.Count("Character is NOT grounded"), 1);
    EXPECT_EQ(log.Count("Character is grounded"), 2);

    // In the air the button does nothing.
    keys->TapButton("Jump");
    Frames(1);
    keys->TapButton("Jump");
    Frames(5);
    // A second impulse in the air would add another 5 metres per second and take the speed well
    // above this bound.
    EXPECT_LT(Body(walker).velocity().y, 5.0f);
}

// The same stick position is held throughout, so the change from 2 metres to 4 in sixty frames
// comes from the run button alone.
TEST_F(WalkerTest, TheRunButtonTogglesRunningAndTheStickMovesAndTurnsTheBody) {
    auto& walker = Walker(kLocalActor);
    Frames(10);
    auto* animator = walker.GetComponent<anim::Animator>();
    EXPECT_FALSE(animator->GetBool("isWalking"));  // no stick: standing
    walker.joystickInput = {0.05f, 0.05f};         // inside the dead zone
    Frames(10);
    EXPECT_NEAR(walker.transform().position().x, 0.0f, 0.01f);

    walker.joystickInput = {1, 0};  // right: +x
    Frames(60);
    EXPECT_NEAR(walker.transform().position().x, 2.0f, 0.15f);
    EXPECT_TRUE(animator->GetBool("isWalking"));
    // The body turns to face the way it moves, here +x.
    EXPECT_NEAR(Quaternion::Angle(walker.transform().rotation(), Quaternion::LookRotation({1, 0, 0})), 0.0f, 2.0f);

    ASSERT_TRUE(ui::UiDriver::Click("HUD/RunButton"));
    EXPECT_TRUE(walker.isRunning);
    // Running is measured from here, because the walk has already carried the body about 2 metres.
    const float x = walker.transform().position().x;
    Frames(60);
    EXPECT_NEAR(walker.transform().position().x - x, 4.0f, 0.15f);
    EXPECT_TRUE(animator->GetBool("isRunning"));
    // Walking and running exclude each other, so the walking flag drops although the stick is
    // still held.
    EXPECT_FALSE(animator->GetBool("isWalking"));
    ASSERT_TRUE(ui::UiDriver::Click("HUD/RunButton"));
    EXPECT_FALSE(walker.isRunning);
}

// Input is shared by the whole process, so the copy's walker sees the same jump button and has to
// ignore it by ownership.
TEST_F(WalkerTest, ACopyOfAnotherPlayersCharacterIgnoresThisPlayersJump) {
    client->Join(kPeer, "Rasha");
    auto& theirs = Walker(kPeer, {5, 0, 0});
    Frames(30);
    keys->TapButton("Jump");
    Frames(3);
    EXPECT_LT(Body(theirs).velocity().y, 0.5f);
    // A local walker logs this as soon as it stands on the ground, so its absence shows that the
    // copy does not run the grounding logic either.
    EXPECT_FALSE(log.Contains("Character is grounded"));
}

// A copy is moved by the received poses, and a walker working on the same body would pull against
// them. The local character carries the same two components and must keep its walker on.
TEST_F(WalkerTest, TheEasingStreamSwitchesOffTheWalkerOfACopy) {
    client->Join(kPeer, "Rasha");
    auto& theirs = Walker(kPeer, {5, 0, 0});
    theirs.gameObject().AddComponent<Orvanta::CharacterControllerNetwork>();
    auto& mine = Walker(kLocalActor);
    mine.gameObject().AddComponent<Orvanta::CharacterControllerNetwork>();
    // The walker is still checked after a frame, by which time the stream has looked at who owns
    // the character.
    Frames(1);
    EXPECT_FALSE(theirs.enabled());
    EXPECT_TRUE(mine.enabled());
}

} // namespace
} // namespace online_test
