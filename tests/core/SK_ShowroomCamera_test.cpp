/*
 * Checks a camera that circles a target: how its angles are limited, where it ends up with and
 * without smoothing, how drags and time turn it, and what it does with no target. The tests set
 * the orbit angles or send a drag, run frames, and then compare the camera's position with the
 * target's position plus a rotated offset of 8 units.
 */
#include "core/SK_ShowroomCamera.h"

#include "core/SK_UIMobileDrag.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector3;

class ShowroomCameraTest : public testing_support::EngineTest {
protected:
    ShowroomCameraTest() {
        target.transform().SetPosition({1.0f, 0.0f, 0.0f});
        orbit.target = &target.transform();
        // Self-orbiting is off by default here, so the angles change only when a test changes
        // them.
        orbit.orbitingNow = false;
    }
    void ExpectAt(Vector3 expected) {
        const Vector3 p = camera.transform().position();
        EXPECT_NEAR(p.x, expected.x, 1e-3f);
        EXPECT_NEAR(p.y, expected.y, 1e-3f);
        EXPECT_NEAR(p.z, expected.z, 1e-3f);
    }

    engine::GameObject& target = engine::GameObject::Create("Car");
    engine::GameObject& camera = engine::GameObject::Create("Main Camera");
    SK_ShowroomCamera& orbit = camera.AddComponent<SK_ShowroomCamera>();
};

// One turn is removed before clamping: 400 becomes 40 and is cut to 35, -370 becomes -10 and is
// raised to 5, and 740 becomes 380 and is cut to 35. NaN gives the lower limit.
TEST(ShowroomCameraAngles, ClampAngleFoldsOneTurnThenClamps) {
    struct Case {
        float angle, expected;
    } cases[] = {{400.0f, 35.0f}, {-370.0f, 5.0f}, {360.5f, 5.0f}, {-720.0f, 5.0f},
                 {20.0f, 20.0f},  {NAN, 5.0f},     {740.0f, 35.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(SK_ShowroomCamera::ClampAngle(c.angle, 5.0f, 35.0f), c.expected);
    }
    EXPECT_FLOAT_EQ(SK_ShowroomCamera::ClampAngle(400.0f, -90.0f, 90.0f), 40.0f);
}

TEST_F(ShowroomCameraTest, WithoutSmoothingTheCameraStandsBehindTheTargetAtItsDistance) {
    orbit.smooth = false;
    // The lower pitch limit is otherwise 5 degrees, which would lift the camera off the height of
    // 0 expected here.
    orbit.minY = 0.0f;
    Frames(1);
    ExpectAt({1.0f, 0.0f, -8.0f});
    orbit.orbitX = 90.0f;
    Frames(1);
    // A yaw of 90 turns the offset (0, 0, -8) into (-8, 0, 0); adding the target's x of 1 gives
    // -7.
    ExpectAt({-7.0f, 0.0f, 0.0f});
}

TEST_F(ShowroomCameraTest, SmoothingArrivesInOneFrameOfATenthOfASecond) {
    orbit.orbitY = 20.0f;
    Frames(1, 0.1f);
    const Vector3 expected = engine::Quaternion::Euler(20.0f, 0.0f, 0.0f) * Vector3(0.0f, 0.0f, -8.0f) + Vector3(1, 0, 0);
    ExpectAt(expected);
    // A short frame only goes part of the way.
    target.transform().SetPosition({11.0f, 0.0f, 0.0f});
    Frames(1, 0.05f);
    // The camera covers half of the 10 units from 1 to 11 in 0.05 s, hence 6; 0.1 s covered the
    // whole way above.
    EXPECT_NEAR(camera.transform().position().x, 6.0f, 1e-3f);
}

TEST_F(ShowroomCameraTest, DragsTurnTheOrbitAndTheDragAreaPassesThemOn) {
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    engine::GameObject::Create("Drag", &canvas.transform()).AddComponent<SK_UIMobileDrag>();
    Frames(1);
    ASSERT_TRUE(ui::UiDriver::Drag("Canvas/Drag", {10.0f, 0.0f}));
    // A drag of 10 turns the orbit by 2, so the factor is 0.2. Vertically the sign flips: -50 adds
    // 10 degrees.
    EXPECT_FLOAT_EQ(orbit.orbitX, 2.0f);
    ASSERT_TRUE(ui::UiDriver::Drag("Canvas/Drag", {0.0f, -50.0f}));
    EXPECT_FLOAT_EQ(orbit.orbitY, 15.0f); // from the lowest angle, 5
}

TEST_F(ShowroomCameraTest, TheCameraOrbitsByItselfInScaledTime) {
    orbit.orbitingNow = true;
    Frames(60);
    EXPECT_NEAR(orbit.orbitX, 5.0f, 1e-3f);
}

TEST_F(ShowroomCameraTest, AFrameWithoutATargetIsSkippedAndTheCameraStaysOnDuty) {
    orbit.target = nullptr;
    // Three frames without a target must log one message, not three.
    Frames(3);
    EXPECT_TRUE(orbit.enabled());
    EXPECT_EQ(log.Count("Camera target not found!"), 1);
    orbit.smooth = false;
    orbit.target = &target.transform();
    Frames(1);
    ExpectAt(engine::Quaternion::Euler(5.0f, 0.0f, 0.0f) * Vector3(0.0f, 0.0f, -8.0f) + Vector3(1, 0, 0));
}

} // namespace
