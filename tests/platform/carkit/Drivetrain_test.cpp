/*
 * Exercises the parts between throttle and road one at a time, with no car, wheels or physics
 * world: every test sets a part's inputs by hand and reads its result or public fields. Parts that
 * change over time are stepped at 0.02 s, so loop counts stand for durations, such as 200 steps
 * for 4 s. Many expected numbers rest on the parts' default tuning, so changing a default can fail
 * a test here without any change in logic.
 */
#include "platform/carkit/CarEngine.h"
#include "platform/carkit/Clutch.h"
#include "platform/carkit/Differential.h"
#include "platform/carkit/Gearbox.h"
#include "platform/carkit/SteeringProcessor.h"
#include "platform/carkit/Suspension.h"
#include "platform/carkit/TorqueCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace carkit {
namespace {

TEST(TorqueCurveTest, InterpolatesLinearlyAndHoldsTheEnds) {
    // The points are given out of order on purpose; lookup must still run by rpm. At 2000 rpm,
    // halfway between 100 and 260, the torque is 180. A NaN rpm gives the first point's torque.
    TorqueCurve curve({{1000.0f, 100.0f}, {5000.0f, 300.0f}, {3000.0f, 260.0f}});
    struct Case {
        float rpm;
        float torque;
    } cases[] = {{0.0f, 100.0f},    {1000.0f, 100.0f}, {2000.0f, 180.0f}, {3000.0f, 260.0f},
                 {4000.0f, 280.0f}, {5000.0f, 300.0f}, {9000.0f, 300.0f}, {NAN, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        EXPECT_NEAR(curve.Evaluate(c.rpm), c.torque, 1e-3f);
    }
    EXPECT_FLOAT_EQ(curve.PeakTorque(), 300.0f);
    EXPECT_FLOAT_EQ(curve.PeakRPM(), 5000.0f);

    curve.AddPoint(3000.0f, 200.0f); // same rpm replaces
    EXPECT_EQ(curve.points().size(), 3u);
    EXPECT_NEAR(curve.Evaluate(3000.0f), 200.0f, 1e-3f);
    EXPECT_EQ(TorqueCurve().Evaluate(2000.0f), 0.0f);
}

TEST(TorqueCurveTest, ThePeakFollowsReplacedAndClearedPoints) {
    TorqueCurve curve({{1000.0f, 100.0f}, {5000.0f, 300.0f}});
    // The peak has to be found afresh from the remaining points, as a running maximum would stay
    // at 300.
    curve.AddPoint(5000.0f, 150.0f); // the peak point lowered
    EXPECT_FLOAT_EQ(curve.PeakTorque(), 150.0f);
    // The engine scales its curve to the peak: the lowered point still gives the full torque.
    CarEngine engine;
    engine.maxEngineTorque = 200.0f;
    engine.torqueCurve = curve;
    // 150 / 150 * 200 = 200, whereas a stale peak of 300 would give 100.
    EXPECT_NEAR(engine.TorqueAt(5000.0f), 200.0f, 1e-3f);
    curve.Clear();
    EXPECT_EQ(curve.PeakTorque(), 0.0f);
}

TEST(CarEngineTest, TorqueFollowsTheCurveScaledToMaxTorqueAndStopsAtTheRedLine) {
    CarEngine engine;
    engine.torqueCurve = TorqueCurve({{1000.0f, 50.0f}, {4000.0f, 100.0f}});
    engine.maxEngineTorque = 400.0f;
    engine.maxRPM = 7000.0f;
    EXPECT_NEAR(engine.TorqueAt(4000.0f), 400.0f, 1e-3f);
    // 2500 rpm is halfway between the points, so the curve gives 75, which is 0.75 of its peak of
    // 100, and 0.75 * 400 = 300.
    EXPECT_NEAR(engine.TorqueAt(2500.0f), 300.0f, 1e-3f);
    // The curve alone would hold its last value here; the cut at maxRPM overrides it, and it
    // applies at exactly that rpm.
    EXPECT_EQ(engine.TorqueAt(7000.0f), 0.0f);

    engine.rpm = 4000.0f;
    EXPECT_NEAR(engine.OutputTorque(0.5f), 200.0f, 1e-3f);
    engine.KillEngine();
    EXPECT_EQ(engine.OutputTorque(1.0f), 0.0f);

    engine.torqueCurve.Clear();
    EXPECT_NEAR(engine.TorqueAt(2000.0f), 400.0f, 1e-3f); // no curve: flat
}

TEST(CarEngineTest, RpmFollowsTheWheelsWhenEngagedAndRevsFreelyWhenNot) {
    CarEngine engine;
    // The last two arguments are the rpm coming from the wheels and how far the clutch is engaged.
    // Fully engaged, the engine takes the wheels' rpm in a single step; at 0 the throttle alone
    // moves it between minRPM and maxRPM.
    engine.Update(0.02f, 0.0f, 5000.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine.rpm, 5000.0f);
    for (int i = 0; i < 200; ++i) engine.Update(0.02f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(engine.rpm, engine.maxRPM, 10.0f);
    for (int i = 0; i < 200; ++i) engine.Update(0.02f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(engine.rpm, engine.minRPM, 10.0f);
    engine.overrideRPM = true;
    engine.rpm = 3333.0f;
    engine.Update(0.02f, 1.0f, 6000.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine.rpm, 3333.0f);
}

TEST(CarEngineTest, StartingTakesTheStartDuration) {
    CarEngine engine;
    engine.KillEngine();
    engine.StartEngine();
    EXPECT_TRUE(engine.engineStarting);
    // 24 steps make 0.48 s, just short of the start duration; the next step reaches 0.5 s and the
    // engine runs.
    for (int i = 0; i < 24; ++i) engine.Update(0.02f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(engine.engineRunning);
    engine.Update(0.02f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(engine.engineRunning);
    EXPECT_FALSE(engine.engineStarting);
}

// Each test gets a new gearbox, but successive Run calls within a test continue with the same one,
// so gear, shift timer and state carry over.
class GearboxTest : public ::testing::Test {
protected:
    // Steps the gearbox for `seconds` at a fixed wheel rpm and speed.
    void Run(float seconds, float rpm, float kmh, float throttle = 1.0f, float brake = 0.0f) {
        for (float t = 0.0f; t < seconds; t += 0.02f) box.Update(0.02f, rpm, 7000.0f, kmh, throttle, brake);
    }
    Gearbox box;
};

TEST_F(GearboxTest, ShiftsUpAboveTheThresholdAfterTheDelayAndDownBelowIt) {
    Run(0.1f, 3000.0f, 20.0f);
    EXPECT_EQ(box.currentGear, 0);
    EXPECT_FALSE(box.shifting);
    // 6500 of 7000 rpm is about 0.93 of the red line. One step is enough to change the gear
    // number, but the drive stays open until the delay has passed.
    box.Update(0.02f, 6500.0f, 7000.0f, 40.0f, 1.0f, 0.0f);
    EXPECT_EQ(box.currentGear, 1);
    EXPECT_TRUE(box.shifting);
    EXPECT_FALSE(box.Engaged());
    Run(box.shiftDelay - 0.03f, 6500.0f, 40.0f);
    EXPECT_EQ(box.currentGear, 1); // no second change while shifting
    // The rpm drops to 4000 as it would in the higher gear; left at 6500, the end of this shift
    // could lead straight into another.
    Run(0.04f, 4000.0f, 40.0f);
    EXPECT_FALSE(box.shifting);
    EXPECT_TRUE(box.Engaged());
    Run(0.3f, 2000.0f, 15.0f);
    EXPECT_EQ(box.currentGear, 1); // held a moment, so it does not hunt
    Run(1.0f, 2000.0f, 15.0f);
    EXPECT_EQ(box.currentGear, 0);
}

TEST_F(GearboxTest, AutomaticTakesReverseWithTheBrakeAtAStandstillAndDriveWithTheThrottle) {
    Run(0.1f, 800.0f, 20.0f, 0.0f, 1.0f);
    EXPECT_EQ(box.gearState, GearState::Drive); // still rolling
    // Same brake as before, with only the speed lowered from 20 to 0.5 km/h, so the standstill
    // condition decides. Ratio carries the direction in its sign.
    Run(0.1f, 800.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(box.gearState, GearState::Reverse);
    EXPECT_LT(box.Ratio(), 0.0f);
    Run(0.1f, 800.0f, -1.0f, 1.0f, 0.0f);
    EXPECT_EQ(box.gearState, GearState::Drive);
    EXPECT_GT(box.Ratio(), 0.0f);
}

TEST_F(GearboxTest, SelectedStatesAndOverrideAreKept) {
    box.transmissionType = TransmissionType::AutomaticDNRP;
    for (GearState state : {GearState::Neutral, GearState::Park}) {
        box.SetGearState(state);
        // Full throttle near standstill took the default transmission back to Drive in the test
        // above; here a selected state must outlast it, with a ratio of 0 so no torque passes.
        Run(0.5f, 800.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(box.gearState, state);
        EXPECT_EQ(box.Ratio(), 0.0f);
    }
    box.SetGearState(GearState::Drive);
    box.overrideGear = true;
    box.OverrideGear(3, GearState::Drive);
    Run(0.5f, 6900.0f, 100.0f);
    EXPECT_EQ(box.currentGear, 3);
    // A gear beyond the last is clamped rather than refused; gears count from 0.
    box.OverrideGear(99, GearState::Reverse);
    EXPECT_EQ(box.currentGear, box.GearCount() - 1);
}

TEST(DifferentialTest, SplitsByType) {
    Differential diff;
    diff.differentialType = DifferentialType::Open;
    diff.Split(1000.0f, 50.0f, 10.0f, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(diff.outputLeft, 500.0f);
    EXPECT_FLOAT_EQ(diff.outputRight, 500.0f);

    diff.differentialType = DifferentialType::Limited;
    diff.Split(1000.0f, 50.0f, 10.0f, 1.0f, 0.02f); // left spins: torque moves right, bounded
    // The bounded amount is taken from the left and given to the right, so the outputs differ by
    // twice that amount while their sum stays at 1000.
    EXPECT_FLOAT_EQ(diff.outputRight - diff.outputLeft, 2.0f * (diff.limitedSlipBias * 1000.0f + diff.limitedSlipPreload));
    EXPECT_FLOAT_EQ(diff.outputLeft + diff.outputRight, 1000.0f);

    diff.differentialType = DifferentialType::Locked;
    diff.Split(0.0f, 12.0f, 10.0f, 1.0f, 0.02f); // evens the speeds within one step
    // With no input torque, outputs of -50 and 50 would do it: 12 - 1 and 10 + 1 both give 11.
    EXPECT_FLOAT_EQ(12.0f + diff.outputLeft * 0.02f, 10.0f + diff.outputRight * 0.02f);

    diff.overrideDifferential = true;
    // A NaN override turns into 0, so it cannot spread into the wheels.
    diff.OverrideOutputs(7.0f, NAN);
    diff.Split(1000.0f, 0.0f, 0.0f, 1.0f, 0.02f);
    EXPECT_EQ(diff.outputLeft, 7.0f);
    EXPECT_EQ(diff.outputRight, 0.0f);
}

TEST(ClutchTest, OpenWithoutDriveSlipsAtLaunchAndFollowsThePedal) {
    Clutch clutch;
    clutch.Update(false, 0.0f, 3000.0f, 800.0f);
    EXPECT_EQ(clutch.TorqueFactor(), 0.0f);
    // With the wheels still and the drive connected, torque passes in full although engagement is
    // 0: the car can pull away without the engine being dragged down to the wheels' speed.
    clutch.Update(true, 0.0f, 0.0f, 800.0f);
    EXPECT_EQ(clutch.TorqueFactor(), 1.0f);
    EXPECT_EQ(clutch.engagement, 0.0f);
    clutch.Update(true, 0.05f, 3000.0f, 800.0f); // under the threshold
    EXPECT_EQ(clutch.engagement, 1.0f);
    clutch.overrideInput = true;
    // The override wins over the pedal value of 0 passed to the next Update.
    clutch.OverrideInput(1.0f);
    clutch.Update(true, 0.0f, 3000.0f, 800.0f);
    EXPECT_EQ(clutch.TorqueFactor(), 0.0f);
}

TEST(SteeringProcessorTest, SmoothsLimitsWithSpeedAndAddsNoAssistByDefault) {
    SteeringProcessor steering;
    steering.Update(0.02f, 1.0f, 0.0f, 0.5f);
    // One step moves the wheel by at most steerSpeed * 0.02. The slip of 0.5 has no effect, as
    // counter-steering is off by default.
    EXPECT_NEAR(steering.processedSteerInput, steering.steerSpeed * 0.02f, 1e-5f);
    for (int i = 0; i < 100; ++i) steering.Update(0.02f, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(steering.processedSteerInput, 1.0f);
    // 100 steps are 2 s, long enough for the smoothing to settle, so what is read is the speed
    // limit itself: 0.7 at 90 km/h.
    for (int i = 0; i < 100; ++i) steering.Update(0.02f, 1.0f, 90.0f, 0.0f);
    EXPECT_NEAR(steering.processedSteerInput, 0.7f, 1e-4f);
    for (int i = 0; i < 100; ++i) steering.Update(0.02f, 1.0f, 400.0f, 0.0f);
    EXPECT_NEAR(steering.processedSteerInput, steering.highSpeedLimit, 1e-4f);

    steering.Reset();
    steering.counterSteering = true;
    for (int i = 0; i < 100; ++i) steering.Update(0.02f, 0.0f, 0.0f, 0.4f);
    // With no steering from the driver, the aid alone supplies half the slip of 0.4.
    EXPECT_NEAR(steering.processedSteerInput, 0.2f, 1e-4f); // into the slide
}

TEST(SuspensionTest, CarriesTheStaticLoadAtTheTargetAndNeverPulls) {
    Suspension s; // 0.2 m travel, rest at 0.1 m
    struct Case {
        const char* name;
        // Force is the static load plus spring and damper terms measured from rest. Extended gives
        // 3000 - 5500 - 3500 = -6000, which is held at 0. At 0.25 m, the 0.05 m past the travel
        // adds a stop ten times as stiff as the spring: 3000 + 8250 + 27500 = 38750.
        float compression, speed, expected;
    } cases[] = {
        {"rest", 0.1f, 0.0f, 3000.0f},
        {"compressed", 0.15f, 0.0f, 3000.0f + 55000.0f * 0.05f},
        {"compressing", 0.1f, 0.5f, 3000.0f + 3500.0f * 0.5f},
        {"extended", 0.0f, -1.0f, 0.0f},
        {"bump stop", 0.25f, 0.0f, 3000.0f + 55000.0f * 0.15f + 550000.0f * 0.05f},
        {"nan", NAN, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(s.Force(c.compression, c.speed, 3000.0f), c.expected, 1.0f);
    }
}

} // namespace
} // namespace carkit
