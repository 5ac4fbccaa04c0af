/*
 * Drives routines on the `host` component of a fixture engine and checks when they resume. The
 * routines are free coroutines that report through references to a test's locals, so those locals
 * must outlive the last frame in which the routine can run. A test starts a routine, steps the
 * engine with `Frames` or `Seconds`, then reads the locals. Nothing waits on the wall clock.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Host : public Script {};

class RoutineTest : public testing_support::EngineTest {
protected:
    Host& host = GameObject::Create("host").AddComponent<Host>();
};

Routine WaitScaled(bool& done) {
    co_await WaitForSeconds(1.0f);
    done = true;
}

Routine WaitUnscaled(bool& done) {
    co_await WaitForSecondsRealtime(1.0f);
    done = true;
}

TEST_F(RoutineTest, ScaledWaitHoldsAtTimeScaleZeroWhileUnscaledResumes) {
    bool scaled = false, unscaled = false;
    host.StartRoutine(WaitScaled(scaled));
    host.StartRoutine(WaitUnscaled(unscaled));
    // With the scale at zero, 1.5 s of stepping outlasts the 1 s unscaled wait and adds nothing to
    // the scaled one. That one ends only after another 1.1 s at scale 1.
    Time::SetTimeScale(0.0f);
    Seconds(1.5f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(unscaled);
    Time::SetTimeScale(1.0f);
    Seconds(1.1f);
    EXPECT_TRUE(scaled);
}

Routine CountFrames(int& frames) {
    for (;;) {
        ++frames;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    int frames = 0;
    auto handle = host.StartRoutine(CountFrames(frames));
    // The body runs inside `StartRoutine` up to its first `co_await`, so the count is 1 before any
    // frame. Three frames make it 4.
    EXPECT_EQ(frames, 1);
    Frames(3);
    EXPECT_EQ(frames, 4);
    host.StopRoutine(handle);
    Frames(2);
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StopsWithItsComponentAndItsObject) {
    int frames = 0;
    auto handle = host.StartRoutine(CountFrames(frames));
    host.gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(frames, 1);
    // Deactivating the object ends the routine for good. Activating it again resumes nothing, so a
    // new routine has to be started.
    EXPECT_FALSE(handle);
    host.gameObject().SetActive(true);
    handle = host.StartRoutine(CountFrames(frames));
    Engine::Destroy(&host.gameObject());
    Frames(3);
    // The second start added 1 at once, giving 2. The destroyed object's routine gets none of the
    // three frames after it.
    EXPECT_EQ(frames, 2);
}

Routine Child(int& step) {
    step = 1;
    co_await NextFrame();
    co_await NextFrame();
    step = 2;
}

Routine Parent(int& step, bool& after) {
    co_await Child(step);
    after = step == 2;
}

TEST_F(RoutineTest, WaitsForAnotherRoutine) {
    int step = 0;
    bool after = false;
    host.StartRoutine(Parent(step, after));
    // Awaiting a routine starts it at once: `Child` has already set `step` before any frame has
    // run.
    EXPECT_EQ(step, 1);
    Frames(4);
    EXPECT_TRUE(after);
}

Routine UntilThenWhile(bool& flag, int& stage) {
    co_await WaitUntil([&] { return flag; });
    stage = 1;
    co_await WaitWhile([&] { return flag; });
    stage = 2;
}

TEST_F(RoutineTest, UntilAndWhilePredicates) {
    bool flag = false;
    int stage = 0;
    host.StartRoutine(UntilThenWhile(flag, stage));
    Frames(3);
    EXPECT_EQ(stage, 0);
    flag = true;
    // One frame is enough to pass `WaitUntil`. The routine then stops at `WaitWhile`, because the
    // flag is still true.
    Frames(1);
    EXPECT_EQ(stage, 1);
    flag = false;
    Frames(1);
    EXPECT_EQ(stage, 2);
}

Routine PhaseProbe(std::vector<std::string>& seen) {
    co_await WaitForPhysicsStep();
    seen.push_back("physics");
    co_await WaitForEndOfFrame();
    seen.push_back("end");
}

TEST_F(RoutineTest, PhysicsStepAndEndOfFrameWaits) {
    std::vector<std::string> seen;
    host.StartRoutine(PhaseProbe(seen));
    Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"physics", "end"}));
}

struct Flag : AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

Routine AwaitOperation(std::shared_ptr<Flag> op, bool& resumed) {
    co_await WaitFor(op);
    resumed = true;
}

TEST_F(RoutineTest, WaitsForAnAsynchronousOperation) {
    auto op = std::make_shared<Flag>();
    bool resumed = false;
    host.StartRoutine(AwaitOperation(op, resumed));
    Frames(2);
    EXPECT_FALSE(resumed);
    op->done = true;
    Frames(1);
    EXPECT_TRUE(resumed);
}

Routine StopsItself(Host& h, int& after) {
    co_await NextFrame();
    // The routine is running while it is being stopped. It still goes on to its next `co_await`
    // and is never resumed from there, so `after` stays 0.
    h.StopAllRoutines();
    co_await NextFrame();
    ++after;
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
    int after = 0;
    host.StartRoutine(StopsItself(host, after));
    Frames(3);
    EXPECT_EQ(after, 0);
}

TEST_F(RoutineTest, NamedDelayedAndRepeatingCalls) {
    int once = 0, repeated = 0;
    host.Invoke("Once", 0.5f, [&] { ++once; });
    host.InvokeRepeating("Tick", 0.0f, 0.25f, [&] { ++repeated; });
    EXPECT_TRUE(host.IsInvoking("Tick"));
    // 0.9 s lies between the fourth tick at 0.75 s and a fifth at 1.0 s, so the count does not
    // hang on rounding.
    Seconds(0.9f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);  // in the first frame, then at 0.25, 0.5 and 0.75 s
    host.CancelInvoke("Tick");
    EXPECT_FALSE(host.IsInvoking("Tick"));
    Seconds(1.0f);
    EXPECT_EQ(repeated, 4);
}

} // namespace
