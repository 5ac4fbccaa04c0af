/*
 * Checks that a follower on an animated camera's object hands that camera's field of view to a
 * target camera beneath it, and leaves a camera elsewhere in the scene alone.
 */
#include "core/SK_SetFOVFromAnim.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class CameraFollowersTest : public testing_support::EngineTest {};

TEST_F(CameraFollowersTest, TheFieldOfViewReachesOnlyACameraAtOrBelowTheAnimatedOne) {
    auto& rig = engine::GameObject::Create("Rig");
    auto& animated = rig.AddComponent<render::Camera>();
    animated.fieldOfView = 75.0f;
    auto& child = engine::GameObject::Create("Lens", &rig.transform()).AddComponent<render::Camera>();
    auto& elsewhere = engine::GameObject::Create("Other").AddComponent<render::Camera>();
    auto& follower = rig.AddComponent<SK_SetFOVFromAnim>();
    struct Case {
        render::Camera* target;
        float after;
    } cases[] = {{&child, 75.0f}, {&elsewhere, 60.0f}};
    // One follower serves both cases by changing its target. The second camera was never given a
    // value, so 60 is the default it keeps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->gameObject().name());
        follower.targetCamera = c.target;
        Frames(1);
        EXPECT_FLOAT_EQ(c.target->fieldOfView, c.after);
    }
}

} // namespace
