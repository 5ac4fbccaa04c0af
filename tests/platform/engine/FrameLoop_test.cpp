#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/System.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Counts physics steps; raises `stopAt` steps in (as a signal arriving inside the frame would).
class StepCounter : public Script {
public:
    int steps = 0;
    int stopAt = -1;
    std::atomic<bool>* stop = nullptr;

protected:
    void OnPhysicsStep() override {
        if (++steps == stopAt) *stop = true;
    }
};

class FrameLoopTest : public testing_support::EngineTest {
protected:
    ~FrameLoopTest() override { Time::SetTimeScale(1.0f); }
    StepCounter& Counter() {
        auto& object = engine->CreateObject("counter");
        return object.AddComponent<StepCounter>();
    }
};

TEST_F(FrameLoopTest, TimeScaleOutsideItsMeaningIsBroughtIntoIt) {
    struct Case {
        float given;
        float kept;
        bool warned;
    };
    const Case cases[] = {{0.5f, 0.5f, false},   {0.0f, 0.0f, false},  {100.0f, 100.0f, false},
                          {1e30f, 100.0f, true}, {-5.0f, 0.0f, true},  {std::numeric_limits<float>::infinity(), 100.0f, true},
                          {std::nanf(""), 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        log.Clear();
        Time::SetTimeScale(c.given);
        EXPECT_EQ(Time::timeScale(), c.kept);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Time scale"), c.warned) << log.Dump();
    }
}

TEST_F(FrameLoopTest, AFrameRunsAtMostTheStepCapAndGameTimeKeepsWithIt) {
    auto& counter = Counter();
    Frames(1);
    counter.steps = 0;
    const double before = Time::timeAsDouble();
    Time::SetTimeScale(Time::maximumTimeScale);
    // A slow frame at the largest time scale asks for 33 s of game time: 1667 steps uncapped.
    engine->RunFrame(0.5f);
    EXPECT_LE(counter.steps, Time::maximumStepsPerFrame);
    EXPECT_GE(counter.steps, Time::maximumStepsPerFrame - 1);
    EXPECT_NEAR(Time::timeAsDouble() - before, counter.steps * Time::fixedDeltaTime(), Time::fixedDeltaTime());
    // The next ordinary frame does not pay for the time the capped one did not run.
    Time::SetTimeScale(1.0f);
    counter.steps = 0;
    Frames(3);
    EXPECT_LE(counter.steps, 3);
}

TEST_F(FrameLoopTest, AStopFlagEndsTheFrameAtItsNextStepAndAsksToQuit) {
    std::atomic<bool> stop{false};
    engine->SetStopFlag(&stop);
    auto& counter = Counter();
    counter.stop = &stop;
    Frames(1);
    counter.steps = 0;
    counter.stopAt = 3;
    Time::SetTimeScale(Time::maximumTimeScale);
    engine->RunFrame(0.5f);
    EXPECT_EQ(counter.steps, 3);
    EXPECT_TRUE(engine->quitRequested());
    engine->SetStopFlag(nullptr);
}

} // namespace

namespace {

// Counts its steps; on its first one brings up further systems, as a sound or tween started from a
// collision brings up its own.
class GrowingSystem : public System {
public:
    explicit GrowingSystem(Engine& engine, int toAdd) : _engine(engine), _toAdd(toAdd) {}
    int steps = 0;
    std::vector<std::unique_ptr<GrowingSystem>> added;

    void OnPhysicsStep(float) override {
        ++steps;
        for (; _toAdd > 0; --_toAdd) {
            added.push_back(std::make_unique<GrowingSystem>(_engine, 0));
            _engine.AddSystem(*added.back());
        }
    }

private:
    Engine& _engine;
    int _toAdd;
};

} // namespace

TEST_F(FrameLoopTest, ASystemAddedByAnotherSystemsHookJoinsFromItsNextHook) {
    GrowingSystem grower(*engine, 64);  // enough to move the list's storage
    GrowingSystem after(*engine, 0);    // walked after the grower, from the moved storage
    engine->AddSystem(grower);
    engine->AddSystem(after);
    engine->RunFrame(0.02f);
    ASSERT_EQ(grower.added.size(), 64u);
    EXPECT_EQ(grower.steps, 1);
    EXPECT_EQ(after.steps, 1);
    for (const auto& s : grower.added) EXPECT_EQ(s->steps, 0);  // not in the walk that added it
    engine->RunFrame(0.02f);
    EXPECT_EQ(grower.steps, 2);
    for (const auto& s : grower.added) EXPECT_EQ(s->steps, 1);
    for (const auto& s : grower.added) engine->RemoveSystem(*s);
    engine->RemoveSystem(after);
    engine->RemoveSystem(grower);
}
