/*
 * Checks the easing curves as plain functions, then drives tweens and sequences through a stepped
 * engine and compares their progress with frame counts. A TweenTest case creates objects, starts
 * tweens through the Tweens factory, steps simulated time with Frames or Seconds, and reads the
 * transform or the captured locals. Nothing moves between steps, so a value read after a step is
 * exactly what the last frame wrote. The counts assume 60 frames a second and usually stop just
 * short of or just past an end time, to allow for rounding in the summed frame time.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/Tweens.h"

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vector3;
using tween::Ease;
using tween::LoopType;
using tween::Tween;
using tween::Tweens;

// Step length for the one test that drives its own engine instead of using the fixture's Frames.
constexpr float kFrame = 1.0f / 60.0f;

// The end values are compared exactly, not within a tolerance, because tweens are expected to land
// on their target bit for bit. Progress outside 0 to 1 is clamped to the nearer end, and NaN
// counts as 0, so a bad time gives the start value instead of spreading into a transform.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    const Ease all[] = {Ease::Linear,  Ease::InQuad,  Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                        Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InExpo,  Ease::OutExpo,
                        Ease::InOutExpo, Ease::InBack,  Ease::OutBack, Ease::InOutBack};
    for (Ease e : all) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(tween::Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(tween::Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(tween::Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(tween::Evaluate(e, 2.0f), 1.0f);
        EXPECT_EQ(tween::Evaluate(e, NAN), 0.0f);
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},   {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::OutExpo, 0.5f, 0.96875f}, {Ease::InExpo, 0.5f, 0.03125f},
        // Back with overshoot 1.70158: In dips below 0, Out rises above 1.
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(tween::Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

class TweenTest : public testing_support::EngineTest {
protected:
    // Returns a reference into an object created by the fixture's engine, so it must not be used
    // once that object is destroyed.
    engine::Transform& MakeObject(const std::string& name = "Box") { return engine->CreateObject(name).transform(); }
};

// 0.3 s is 18 frames. The test looks after 17, where completion must not have fired, and after 20,
// where it must have fired once.
TEST_F(TweenTest, ScaleOutBackOvershootsThenLandsExactlyAndCompletesOnce) {
    auto& t = MakeObject();
    t.SetLocalScale(Vector3::zero());
    int completed = 0;
    float peak = 0.0f;
    // The peak is gathered in OnUpdate because the overshoot falls between the points where the
    // test itself reads the scale.
    Tweens::Scale(t, 1.0f, 0.3f).SetEase(Ease::OutBack).OnUpdate([&] { peak = std::max(peak, t.localScale().x); })
        .OnComplete([&] { ++completed; });

    Frames(1);  // made before the frame: it advances from the first frame on
    EXPECT_GT(t.localScale().x, 0.0f);
    Frames(16);
    EXPECT_EQ(completed, 0);
    Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.localScale(), Vector3::one());
    EXPECT_GT(peak, 1.05f);
    // Further frames show that a finished tween is dropped and does not complete again.
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tween::TweenSystem::Get().ActiveCount(), 0u);
}

// Creating the tween must not move the target by itself, so x is still 0 straight afterwards. From
// then on 30 frames are half of the 1 s duration, and a linear move to 10 stands at 5.
TEST_F(TweenTest, ATweenMadeInsideAFrameStartsInTheNextOne) {
    auto& t = MakeObject();
    Frames(1);
    Tweens::LocalMove(t, Vector3{10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 5.0f, 1e-3f);
}

// With the time scale at 0 the scaled tween gets no time at all, while the unscaled one finishes
// its 0.5 s within the 60 frames. The scaled tween is held, not lost: at scale 2 it needs only 15
// frames to cover its 0.5 s.
TEST_F(TweenTest, ScaledTweenWaitsWhileTimeIsStoppedUnscaledOneRuns) {
    auto& scaled = MakeObject("Scaled");
    auto& unscaled = MakeObject("Unscaled");
    engine::Time::SetTimeScale(0.0f);
    Tweens::LocalMove(scaled, Vector3{1, 0, 0}, 0.5f);
    bool unscaledDone = false;
    Tweens::LocalMove(unscaled, Vector3{1, 0, 0}, 0.5f).SetUnscaledTime().OnComplete([&] { unscaledDone = true; });
    Frames(60);
    EXPECT_EQ(scaled.localPosition().x, 0.0f);
    EXPECT_TRUE(unscaledDone);
    EXPECT_EQ(unscaled.localPosition().x, 1.0f);
    engine::Time::SetTimeScale(2.0f);
    Frames(16);  // 0.53 s of game time
    EXPECT_EQ(scaled.localPosition().x, 1.0f);
}

// The tween has 50 of its 60 frames left when its target goes. The 120 frames that follow would
// show any late update or completion, and the handle must report itself inactive.
TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    auto& t = MakeObject();
    int updates = 0, completed = 0;
    Tween tw = Tweens::Scale(t, 3.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
    Frames(10);
    int before = updates;
    engine::Engine::Destroy(&t.gameObject());
    Frames(120);
    EXPECT_EQ(updates, before + 0);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(tween::TweenSystem::Get().ActiveCount(), 0u);
}

// The first step loses its target after 5 frames. The sequence must neither stall nor end there:
// after 75 frames, 1.25 s against a planned 1 s, the second step has landed and the sequence's own
// completion has fired.
TEST_F(TweenTest, DestroyedTargetInsideASequenceIsSkippedAndTheRestPlays) {
    auto& doomed = MakeObject("Doomed");
    auto& kept = MakeObject("Kept");
    tween::Sequence s;
    s.Append(Tweens::LocalMove(doomed, Vector3{1, 0, 0}, 0.5f)).Append(Tweens::LocalMove(kept, Vector3{2, 0, 0}, 0.5f));
    bool done = false;
    s.OnComplete([&] { done = true; });
    Frames(5);
    engine::Engine::DestroyImmediate(&doomed.gameObject());
    Frames(70);
    EXPECT_TRUE(done);
    EXPECT_EQ(kept.localPosition().x, 2.0f);
}

TEST_F(TweenTest, KillStopsWhereItStandsAndKillWithCompleteJumpsToTheEnd) {
    // A negative expectedX is a marker, not a position: it means the object must stay where it was
    // at the moment of the kill. The other case expects the exact end value and one completion.
    struct Case {
        bool complete;
        float expectedX;
        int expectedCompletions;
    } cases[] = {{false, -1.0f, 0}, {true, 4.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complete);
        auto& t = MakeObject();
        int completions = 0;
        Tween tw = Tweens::LocalMove(t, Vector3{4, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
        Frames(15);
        float x = t.localPosition().x;
        tw.Kill(c.complete);
        // 15 frames before the kill and 90 after it pass the 1 s duration, so a tween that was
        // still running would have reached 4.
        Frames(90);
        EXPECT_FALSE(tw.IsActive());
        EXPECT_EQ(completions, c.expectedCompletions);
        EXPECT_EQ(t.localPosition().x, c.expectedX < 0 ? x : c.expectedX);
        tw.Kill(true);  // a second kill does nothing
        EXPECT_EQ(completions, c.expectedCompletions);
    }
}

// Kill by target returns the number of tweens it stopped, here the move and the scale on A. B's
// move must run on to its end, which shows that the match is on the target and not on the kind of
// tween.
TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    auto& a = MakeObject("A");
    auto& b = MakeObject("B");
    Tweens::LocalMove(a, Vector3{1, 0, 0}, 1.0f);
    Tweens::Scale(a, 2.0f, 1.0f);
    Tweens::LocalMove(b, Vector3{1, 0, 0}, 1.0f);
    Frames(2);
    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    float ax = a.localPosition().x;
    Frames(70);
    EXPECT_EQ(a.localPosition().x, ax);
    EXPECT_EQ(b.localPosition().x, 1.0f);
}

// The start value is read when the delay ends, not when the tween is made. The object is put at 6
// during the delay, so half way through the move it stands at 6 + (10 - 6) / 2 = 8. A start value
// taken at creation would give 5 there.
TEST_F(TweenTest, DelayedTweenReadsItsStartValueWhenItStarts) {
    auto& t = MakeObject();
    Tweens::LocalMove(t, Vector3{10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(10);
    t.SetLocalPosition(Vector3{6, 0, 0});  // moved before the tween starts
    Frames(20);                             // 0.5 s: starts now
    EXPECT_NEAR(t.localPosition().x, 6.0f, 0.1f);
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 8.0f, 0.1f);
    Frames(31);
    EXPECT_EQ(t.localPosition().x, 10.0f);
}

// Duration counts all loops: 3 loops of 0.25 s make 0.75 s, or 45 frames, so completion is checked
// after 43 and after 47 frames. It fires once for the whole run, not once a loop. A Yoyo run with
// an even count ends at the start value, with an odd count at the end value.
TEST_F(TweenTest, LoopTable) {
    struct Case {
        int loops;
        LoopType type;
        float endValue;
    } cases[] = {{3, LoopType::Restart, 1.0f}, {2, LoopType::Yoyo, 0.0f}, {3, LoopType::Yoyo, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        // Starts outside the tweened range, so the final comparison can't pass unless the setter
        // was called.
        float value = -1.0f;
        int completions = 0;
        Tween tw = Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { value = v; })
                       .SetEase(Ease::Linear)
                       .SetLoops(c.loops, c.type)
                       .OnComplete([&] { ++completions; });
        EXPECT_FLOAT_EQ(tw.Duration(), 0.25f * c.loops);
        Frames(static_cast<int>(0.25f * c.loops * 60) - 2);
        EXPECT_EQ(completions, 0);
        Frames(4);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(value, c.endValue);
    }
}

TEST_F(TweenTest, YoyoRunsBackOnItsSecondLoop) {
    float value = 0.0f;
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    // 0.5 s into the second pass the value is on its way back from 1, at 1 - 0.5 = 0.5. The
    // tolerance is a little more than one frame's movement, 1/60.
    Seconds(1.5f);
    EXPECT_NEAR(value, 0.5f, 0.02f);
}

// A loop count of -1 has no end. 10.25 s is 20 and a half loops of 0.5 s, so the tween is still
// active and the value is near the middle.
TEST_F(TweenTest, EndlessLoopRunsUntilKilled) {
    float value = 0.0f;
    Tween tw = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear).SetLoops(-1);
    Seconds(10.25f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_NEAR(value, 0.5f, 0.05f);
    tw.Kill();
    // One frame is stepped before the count is read, so the check covers the system's state after
    // an update and not just after Kill.
    Frames(1);
    EXPECT_EQ(tween::TweenSystem::Get().ActiveCount(), 0u);
}

// The last call must carry exactly 200, not the value of the last frame before the end. No call
// may carry less than 100, so the setter is never handed a default such as 0 first.
TEST_F(TweenTest, ValueTweenHandsTheEndValueLast) {
    std::vector<float> seen;
    Tweens::Value(100.0f, 200.0f, 0.1f, [&](float v) { seen.push_back(v); });
    Frames(20);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 200.0f);
    for (float v : seen) EXPECT_GE(v, 100.0f);
}

// 0.5 s is 30 frames: nothing may run after 29, and exactly one call after 31. The extra second
// shows that the call does not repeat.
TEST_F(TweenTest, DelayedCallRunsOnceAfterItsDelay) {
    int calls = 0;
    Tweens::DelayedCall(0.5f, [&] { ++calls; });
    Frames(29);
    EXPECT_EQ(calls, 0);
    Frames(2);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1);
}

// Join starts the move together with the fade before it, so the pair takes 0.5 s, not 1 s. With
// the 1 s interval, a callback that takes no time and the 0.5 s fade-out, the total is 2 s.
TEST_F(TweenTest, SequenceRunsStepsInOrderWithJoinIntervalAndCallbacks) {
    auto& t = MakeObject();
    std::vector<std::string> order;
    float alpha = 0.0f;
    tween::Sequence s;
    s.Append(Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { alpha = v; }).OnComplete([&] { order.push_back("fadeIn"); }))
        .Join(Tweens::LocalMove(t, Vector3{0, 1, 0}, 0.5f).OnComplete([&] { order.push_back("moveIn"); }))
        .AppendInterval(1.0f)
        .AppendCallback([&] { order.push_back("callback"); })
        .Append(Tweens::Value(1.0f, 0.0f, 0.5f, [&](float v) { alpha = v; }).OnComplete([&] { order.push_back("fadeOut"); }));
    s.OnComplete([&] { order.push_back("sequence"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);

    Seconds(0.25f);
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_GT(t.localPosition().y, 0.0f);
    // 1.25 s in all, inside the interval that runs from 0.5 to 1.5 s: both first steps hold their
    // end values, and the callback behind the interval has not run.
    Seconds(1.0f);  // in the interval
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(t.localPosition().y, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"fadeIn", "moveIn"}), order);
    // 2.1 s in all, just past the end. The sequence's completion must come after that of its last
    // child.
    Seconds(0.85f);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"fadeIn", "moveIn", "callback", "fadeOut", "sequence"}), order);
}

// Killing the parent at half time must freeze the child's value too. The 2 s that follow would be
// enough for both completions to show up.
TEST_F(TweenTest, KilledSequenceStopsItsChildrenWithoutCallbacks) {
    int childCompletions = 0, completions = 0;
    float value = 0.0f;
    tween::Sequence s;
    s.Append(Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] { ++childCompletions; }));
    s.OnComplete([&] { ++completions; });
    Seconds(0.5f);
    float at = value;
    s.Kill();
    Seconds(2.0f);
    EXPECT_EQ(value, at);
    EXPECT_EQ(childCompletions, 0);
    EXPECT_EQ(completions, 0);
}

// One pass lasts 0.5 s with the callback in its middle, so three passes call it at about 0.25,
// 0.75 and 1.25 s. The 2 s run leaves room for a fourth call, which must not come.
TEST_F(TweenTest, SequenceRestartLoopsReplayCallbacks) {
    int calls = 0;
    tween::Sequence s;
    s.AppendInterval(0.25f).AppendCallback([&] { ++calls; }).AppendInterval(0.25f);
    s.SetLoops(3);
    Seconds(2.0f);
    EXPECT_EQ(calls, 3);
}

// The second Append is refused with a warning and leaves b empty, with duration 0. The child stays
// with a, which still plays it to its end.
TEST_F(TweenTest, ATweenAlreadyInASequenceIsNotTakenTwice) {
    float value = 0.0f;
    Tween child = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; });
    tween::Sequence a;
    a.Append(child);
    tween::Sequence b;
    b.Append(child);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "sequence"));
    EXPECT_FLOAT_EQ(b.Duration(), 0.0f);
    Seconds(1.0f);
    EXPECT_EQ(value, 1.0f);
}

// The callback runs while the system is updating, and there it kills one tween and adds another.
// The update must cope with its set of tweens changing under it, and the new tween must run to its
// end as well: 0.2 + 0.2 s fits into 0.6 s.
TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    auto& t = MakeObject();
    Tween other = Tweens::Scale(t, 5.0f, 10.0f);
    bool secondDone = false;
    Tweens::LocalMove(t, Vector3{1, 0, 0}, 0.2f).OnComplete([&] {
        other.Kill();
        Tweens::LocalMove(t, Vector3{2, 0, 0}, 0.2f).OnComplete([&] { secondDone = true; });
    });
    Seconds(0.6f);
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(t.localPosition().x, 2.0f);
}

// Strength limits each axis separately, so the zero for z must leave z untouched at every update.
// The last position must equal the starting point exactly, so that repeated shakes don't make an
// object drift.
TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsHome) {
    auto& t = MakeObject();
    t.SetLocalPosition(Vector3{5, 5, 5});
    float maxOffset = 0.0f;
    Tweens::ShakePosition(t, 0.5f, Vector3{1, 2, 0}, 10).OnUpdate([&] {
        Vector3 d = t.localPosition() - Vector3{5, 5, 5};
        EXPECT_LE(std::fabs(d.x), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(d.y), 2.0f + 1e-4f);
        EXPECT_EQ(d.z, 0.0f);
        maxOffset = std::max(maxOffset, d.magnitude());
    });
    Seconds(0.6f);
    EXPECT_GT(maxOffset, 0.0f);
    EXPECT_EQ(t.localPosition(), (Vector3{5, 5, 5}));
}

// A duration of 0 must not divide by zero or wait: the first frame sets the end value and fires
// the completion.
TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstStep) {
    auto& t = MakeObject();
    bool done = false;
    Tweens::Scale(t, 2.0f, 0.0f).OnComplete([&] { done = true; });
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(t.localScale().x, 2.0f);
}

// Two engines live one after the other in the same process. The second round fails if tween state
// from the first survives Quit and the engine's destruction.
TEST(TweenEngineLifetime, AFreshEngineGetsAFreshSystem) {
    testing_support::LogCapture log;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        engine::Engine e;
        auto& t = e.CreateObject("Box").transform();
        Tween tw = Tweens::LocalMove(t, Vector3{1, 0, 0}, 0.1f);
        e.StepFrames(10, kFrame);
        EXPECT_EQ(t.localPosition().x, 1.0f);
        // 5 s is far longer than this engine runs, so the tween is still pending when Quit ends
        // it.
        Tween pending = Tweens::Value(0.0f, 1.0f, 5.0f, [](float) {});
        e.Quit();
        EXPECT_FALSE(pending.IsActive());  // nothing drives it any more
    }
}

} // namespace
