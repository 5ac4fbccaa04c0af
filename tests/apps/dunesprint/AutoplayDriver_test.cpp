/*
 * Checks that an autoplay scenario stuck in a wait is ended by the driver itself. Waiter's Play
 * waits on a condition that stays false while the test steps the engine frame by frame, first to
 * just before the limit and then past it. The outcome is read from the engine's quit request, the
 * report and the log.
 */
#include "apps/dunesprint/AutoplayDriver.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct WaitReport final : app::AutoplayReport {
    json::Value Summary() const override { return json::Value::object(); }
};

// A scenario that waits for something that never comes, then for something that does.
class Waiter final : public app::AutoplayDriver {
public:
    std::shared_ptr<WaitReport> report = std::make_shared<WaitReport>();
    std::shared_ptr<app::AutoplayReport> Report() const override { return report; }
    bool passed = false;
    // Lets the test compute its frame count from the driver's own limit.
    static constexpr float kLimitSeconds = kStepLimitSeconds;

protected:
    engine::Routine Play() override {
        co_await Wait([] { return false; }, "a race that never starts");
        passed = true;
    }
};

class AutoplayDriverTest : public testing_support::EngineTest {
protected:
    // The time scale is global, so a scale of 0 left behind would freeze later tests.
    ~AutoplayDriverTest() override { engine::Time::SetTimeScale(1.0f); }
};

TEST_F(AutoplayDriverTest, AWaitPastItsLimitInGameTimeEndsTheRunAsFailed) {
    // The limit must also hold at scale 0, where scaled time stands still.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        // The old engine is destroyed before its successor is built; assigning directly would let
        // both exist at once.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        log.Clear();
        engine::Time::SetTimeScale(timeScale);
        auto& waiter = engine::GameObject::Create("player").AddComponent<Waiter>();
        // At 60 frames a second, the 30 s named in the message are 1800 frames: still running
        // after 1795, ended by 1805.
        const int limitFrames = static_cast<int>(std::ceil(Waiter::kLimitSeconds * 60.0f));
        Frames(limitFrames - 5);
        EXPECT_FALSE(engine->quitRequested());
        EXPECT_TRUE(waiter.report->gaveUp.empty());
        Frames(10);
        EXPECT_TRUE(engine->quitRequested());
        // The line after the failed wait must not run.
        EXPECT_FALSE(waiter.passed);
        EXPECT_EQ(waiter.report->gaveUp, "gave up waiting for a race that never starts after 30 s of game time");
        EXPECT_EQ(waiter.report->problems.size(), 1u);
        EXPECT_EQ(log.Count("Autoplay: gave up waiting for a race that never starts"), 1) << log.Dump();
    }
}

} // namespace
