/*
 * Checks the friction curve and the single-step wheel solver against results that can be worked
 * out by hand. Rolling builds a wheel whose surface speed matches the road, and most tests then
 * disturb its spin, torque or side speed before calling Step. Step returns the new spin and the
 * forces but does not move the body, so the tests that run over several steps carry the results
 * into the next input themselves.
 */
#include "platform/carkit/FrictionCurve.h"
#include "platform/carkit/TireModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace carkit {
namespace {

// Fifty steps a second.
constexpr float kDt = 0.02f;
constexpr float kLoad = 3300.0f; // N

TEST(FrictionCurveTest, RisesToTheExtremumThenSettlesOnTheAsymptote) {
    // The peak is 1.0 at slip 0.2, and the curve levels off at 0.75 from slip 0.8 on, with
    // stiffness 1.
    FrictionCurve curve{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
    EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 1.0f);
    // The curve ignores the sign of the slip, so the direction of the force has to be settled by
    // its caller.
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.2f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.8f), 0.75f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5.0f), 0.75f);
    float last = 0.0f;
    // Adding 0.01 repeatedly gathers rounding error, so the loop may stop just short of 0.2. The
    // peak itself is checked above.
    for (float s = 0.01f; s <= 0.2f; s += 0.01f) {
        EXPECT_GT(curve.Evaluate(s), last);
        last = curve.Evaluate(s);
    }
    // Stiffness scales the grip and not the slip: the peak stays at 0.2 and becomes 0.5 × 1.0 =
    // 0.5.
    curve.stiffness = 0.5f;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Peak(), 0.5f);

    // A peak at slip 0 invites a division by zero, and the asymptote lies before the peak. Only
    // finiteness is asked for, not a particular value.
    FrictionCurve broken{0.0f, NAN, -1.0f, INFINITY, NAN};
    EXPECT_TRUE(std::isfinite(broken.Evaluate(0.3f)));
    EXPECT_TRUE(std::isfinite(broken.Evaluate(NAN)));
}

TireInput Rolling(float speed) {
    TireInput in;
    in.forwardVelocity = speed;
    in.normalForce = kLoad;
    in.radius = 0.34f;
    in.inertia = 1.2f;
    // Makes the tread speed equal the road speed: at 10 m/s, 10 / 0.34 is about 29.4 rad/s.
    in.angularVelocity = speed / in.radius;
    // Goes with kLoad: 337 kg × 9.8 m/s² is about 3300 N.
    in.massShare = 337.0f;
    return in;
}

TEST(TireModelTest, AFreelyRollingWheelHasNoSlipAndNoForce) {
    TireModel tire;
    // Standstill and 0.3 m/s are included because a slip ratio divided by road speed is at its
    // most delicate there, and -8 covers rolling backwards.
    for (float speed : {0.0f, 0.3f, 10.0f, -8.0f}) {
        SCOPED_TRACE(speed);
        TireOutput out = tire.Step(Rolling(speed), kDt);
        EXPECT_NEAR(out.forwardSlip, 0.0f, 1e-4f);
        EXPECT_NEAR(out.sidewaysSlip, 0.0f, 1e-6f);
        EXPECT_NEAR(out.forwardForce, 0.0f, 1.0f);
        EXPECT_NEAR(out.angularVelocity * 0.34f, speed, 1e-3f);
    }
}

TEST(TireModelTest, ALockedWheelSlidesWithFullNegativeSlipAndTheAsymptoteForce) {
    TireModel tire;
    TireInput in = Rolling(15.0f);
    in.angularVelocity = 0.0f;
    // Grip equal to the load could turn the wheel with only 3300 × 0.34, about 1122 Nm, so 5000 Nm
    // keeps it locked. The slip is then (0 - 15) / 15 = -1.
    in.brakeTorque = 5000.0f;
    TireOutput out = tire.Step(in, kDt);
    EXPECT_EQ(out.angularVelocity, 0.0f);
    EXPECT_FLOAT_EQ(out.forwardSlip, -1.0f);
    EXPECT_NEAR(out.forwardForce, -kLoad * tire.forwardFriction.asymptoteValue, 0.02f * kLoad);
}

TEST(TireModelTest, SidewaysSlipIsTheSineOfTheSlipAngle) {
    TireModel tire;
    TireInput in = Rolling(10.0f);
    // The side speed is 10 × tan 20°, about 3.64 m/s. Divided by the total speed of 10.64 it gives
    // 0.342, the sine, while dividing by the forward speed would give 0.364 and fail the check.
    in.sidewaysVelocity = 10.0f * std::tan(20.0f * 3.14159265f / 180.0f);
    TireOutput out = tire.Step(in, kDt);
    EXPECT_NEAR(out.sidewaysSlip, std::sin(20.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_GT(out.sidewaysSlip, 0.3f);
    EXPECT_LT(out.sidewaysForce, 0.0f); // pushes against the slide
    EXPECT_LE(std::fabs(out.sidewaysForce), kLoad * tire.sidewaysFriction.Peak() + 1.0f);
}

TEST(TireModelTest, ALockedOrSpinningWheelLosesSideGrip) {
    TireModel tire;
    TireInput in = Rolling(15.0f);
    in.sidewaysVelocity = 1.5f;
    // Taken first as the baseline. The same input is then reused with the wheel locked, so the
    // side speed is equal in both.
    const float rolling = std::fabs(tire.Step(in, kDt).sidewaysForce);
    in.angularVelocity = 0.0f;
    in.brakeTorque = 1e5f;
    const float locked = std::fabs(tire.Step(in, kDt).sidewaysForce);
    EXPECT_LT(locked, 0.5f * rolling);
    float fx = 0, fy = 0;
    tire.Forces(-1.0f, 0.15f, kLoad, fx, fy);
    EXPECT_LE(std::hypot(fx, fy), kLoad * 1.0f + 1.0f); // inside the friction ellipse
}

TEST(TireModelTest, MotorTorqueSpinsTheWheelAndPushesWithinTheCurve) {
    TireModel tire;
    TireInput in = Rolling(0.0f);
    // Grip equal to the load holds back about 1122 Nm, so the rest goes into spinning up the
    // wheel. The road speed stays 0 throughout, as if the car were held in place.
    in.motorTorque = 1600.0f; // more than the road can take
    float w = 0.0f, maxForce = 0.0f;
    for (int i = 0; i < 20; ++i) {
        in.angularVelocity = w;
        TireOutput out = tire.Step(in, kDt);
        w = out.angularVelocity;
        EXPECT_GT(out.forwardForce, 0.0f);
        maxForce = std::max(maxForce, out.forwardForce);
    }
    EXPECT_LE(maxForce, kLoad * tire.forwardFriction.Peak() + 1.0f);
    EXPECT_GT(TireModel::ForwardSlip(w * in.radius, 0.0f), 0.9f); // wheelspin
}

// One wheel carrying its share of a body: a sliding body brought to rest by the tyre settles
// without overshooting, which an explicit step of these stiff curves would not.
TEST(TireModelTest, BrakingABodyToRestNeverReversesIt) {
    TireModel tire;
    TireInput in = Rolling(20.0f);
    in.sidewaysVelocity = 3.0f;
    in.brakeTorque = 2500.0f;
    // 500 steps are 10 seconds, far longer than the stop takes, so the wheel is also watched while
    // it stands still.
    for (int i = 0; i < 500; ++i) {
        TireOutput out = tire.Step(in, kDt);
        // Full grip changes the speed by up to 3300 / 337 × 0.02, about 0.2 m/s, per step. At 0.05
        // m/s that would throw the body backwards, so the solver has to return a smaller force
        // near rest.
        const float v = in.forwardVelocity + out.forwardForce / in.massShare * kDt;
        const float vy = in.sidewaysVelocity + out.sidewaysForce / in.massShare * kDt;
        ASSERT_GE(v, -1e-4f) << "step " << i;
        ASSERT_GE(vy, -1e-4f) << "step " << i;
        in.forwardVelocity = v;
        in.sidewaysVelocity = vy;
        in.angularVelocity = out.angularVelocity;
    }
    EXPECT_NEAR(in.forwardVelocity, 0.0f, 0.01f);
    EXPECT_NEAR(in.sidewaysVelocity, 0.0f, 0.01f);
}

TEST(TireModelTest, BadInputGivesFiniteOutput) {
    TireModel tire;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case spoils a different quantity: speed, radius, load, then inertia together with a
    // huge torque.
    TireInput cases[4];
    cases[0].forwardVelocity = nan;
    cases[1].radius = 0.0f;
    cases[1].forwardVelocity = 5.0f;
    cases[1].normalForce = kLoad;
    cases[2].normalForce = INFINITY;
    cases[2].sidewaysVelocity = 3.0f;
    cases[3].inertia = 0.0f;
    cases[3].motorTorque = 1e9f;
    cases[3].normalForce = kLoad;
    for (const TireInput& in : cases) {
        TireOutput out = tire.Step(in, kDt);
        for (float v : {out.angularVelocity, out.forwardSlip, out.sidewaysSlip, out.forwardForce, out.sidewaysForce})
            EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_TRUE(std::isfinite(TireModel::SpinFree(nan, 100.0f, 10.0f, 0.0f, kDt)));
    // The brake could take off 1000 / 1 × 0.02 = 20 rad/s in this step, but the wheel has only 1
    // to lose, so the result is 0 and not -19.
    EXPECT_EQ(TireModel::SpinFree(1.0f, 0.0f, 1000.0f, 1.0f, kDt), 0.0f); // brake stops, never reverses
}

} // namespace
} // namespace carkit
