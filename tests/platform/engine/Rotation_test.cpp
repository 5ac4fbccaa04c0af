#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

void ExpectSameRotation(Quaternion a, Quaternion b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// A level heading (a walker's, a car's) takes a short way; it must agree with the general one,
// signs included, on both sides of the turn where the general way changes its formula (120°).
TEST(LookRotationTest, LevelHeadingsAgreeWithTheGeneralWay) {
    for (float degrees : {0.0f, 30.0f, 90.0f, 119.9f, 120.0f, 120.1f, 150.0f, 179.9f, 180.0f, -45.0f, -120.0f,
                          -150.0f, -179.9f}) {
        SCOPED_TRACE(degrees);
        for (float length : {1.0f, 0.01f, 250.0f}) {
            SCOPED_TRACE(length);
            const Vector3 heading{length * std::sin(degrees * kDegrees), 0.0f, length * std::cos(degrees * kDegrees)};
            const Quaternion level = Quaternion::LookRotation(heading);
            // An up that is not the world's own object goes the general way, to the same rotation.
            ExpectSameRotation(level, Quaternion::LookRotation(heading, {0.0f, 2.0f, 0.0f}), 2e-6f);
            const Vector3 forward = level * Vector3::forward();
            EXPECT_NEAR(forward.x, heading.x / length, 2e-6f);
            EXPECT_NEAR(forward.z, heading.z / length, 2e-6f);
            EXPECT_NEAR((level * Vector3::up()).y, 1.0f, 2e-6f);
        }
    }
}

TEST(LookRotationTest, NoHeadingIsNoTurn) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    EXPECT_EQ(Quaternion::LookRotation({1e-7f, 0.0f, -1e-7f}), Quaternion::identity());
    EXPECT_EQ(Quaternion::LookRotation({NAN, 0.0f, 1.0f}), Quaternion::identity());
}

class ChildRotationTest : public testing_support::EngineTest {};

// A child's world rotation is what was asked, whatever its length; a null rotation means none.
TEST_F(ChildRotationTest, WorldRotationUnderATurnedParentIsTheOneAsked) {
    auto& parent = engine->CreateObject("parent");
    auto& child = engine->CreateObject("child");
    child.transform().SetParent(&parent.transform());
    parent.transform().SetRotation(Quaternion::Euler(10.0f, 70.0f, -25.0f));
    const Quaternion asked = Quaternion::Euler(-30.0f, 200.0f, 5.0f);
    const struct {
        float scale;
        Quaternion expected;
    } cases[] = {{1.0f, asked}, {3.0f, asked}, {0.02f, asked}, {0.0f, Quaternion::identity()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        child.transform().SetRotation({asked.x * c.scale, asked.y * c.scale, asked.z * c.scale, asked.w * c.scale});
        const Quaternion world = child.transform().rotation();
        // The same rotation, possibly as its negative.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(world, c.expected)), 1.0f, 1e-6f);
        EXPECT_NEAR(Quaternion::Dot(child.transform().localRotation(), child.transform().localRotation()), 1.0f, 1e-6f);
    }
}

} // namespace
