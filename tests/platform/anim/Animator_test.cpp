/*
 * Parameters, states, clip overrides and legacy clips are driven on objects of a test engine,
 * whose frames of 1/60 s supply the time that playback is measured in.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/LegacyAnimation.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class AnimTest : public testing_support::EngineTest {};

TEST_F(AnimTest, ParametersReadBackAndUnknownOnesReadAsZero) {
    auto& animator = engine::GameObject::Create("Walker").AddComponent<anim::Animator>();
    // Reading an unknown parameter must not create it, which the next check shows.
    EXPECT_EQ(animator.GetInteger("State"), 0);
    EXPECT_FALSE(animator.HasParameter("State"));
    animator.SetInteger("State", 3);
    animator.SetBool("Run", true);
    EXPECT_EQ(animator.GetInteger("State"), 3);
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_TRUE(animator.HasParameter("State"));
}

TEST_F(AnimTest, PlayWithHashZeroRestartsTheStateNowPlaying) {
    auto& animator = engine::GameObject::Create("Button").AddComponent<anim::Animator>();
    animator.Play("Highlighted");
    // 30 frames of 1/60 s are the half second expected below.
    Frames(30);
    EXPECT_NEAR(animator.stateSeconds(), 0.5f, 1e-4f);
    // Zero names no state of its own: the current one is kept, its time goes back to zero and the
    // call counts as another play.
    animator.Play(0);
    EXPECT_EQ(animator.currentStateHash(), anim::Animator::StringToHash("Highlighted"));
    EXPECT_EQ(animator.stateSeconds(), 0.0f);
    EXPECT_EQ(animator.playCount(), 2);
}

TEST_F(AnimTest, OverridesAreFoundByTheReplacedClipsName) {
    auto& animator = engine::GameObject::Create("Walker").AddComponent<anim::Animator>();
    animator.SetOverride("Idle", {"Cheer", 3.0f, false});
    ASSERT_TRUE(animator.Override("Idle"));
    EXPECT_EQ(animator.Override("Idle")->name, "Cheer");
    EXPECT_FALSE(animator.Override("Walk"));
}

TEST_F(AnimTest, ALegacyClipPlaysForItsLengthUnlessItLoops) {
    struct Case {
        bool loop;
        bool playingAfter;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.loop);
        auto& clips = engine::GameObject::Create("Label").AddComponent<anim::LegacyAnimation>();
        clips.clips = {{"Flash", 0.5f, c.loop}};
        EXPECT_FALSE(clips.Play("Missing"));
        ASSERT_TRUE(clips.Play());
        // 20 frames are 0.33 s, still inside the clip of 0.5 s; the next 20 reach 0.67 s, past its
        // end, where only a looping clip goes on.
        Frames(20);
        EXPECT_TRUE(clips.IsPlaying("Flash"));
        Frames(20);
        EXPECT_EQ(clips.isPlaying(), c.playingAfter);
    }
}

} // namespace
