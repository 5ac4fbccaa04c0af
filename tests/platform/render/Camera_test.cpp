/*
 * Checks which camera counts as the main one and where world points land on its screen. The lookup
 * tests make a change and ask again at once, first without a cache and then through a Ref that the
 * caller keeps. The tables of changes are sequences: a row starts from the state the previous one
 * left, so rows cannot be reordered or removed alone. The projection test uses a fixed camera and
 * separate points instead.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using render::Camera;

class CameraTest : public testing_support::EngineTest {
protected:
    // The object is tagged before the camera is added; other tests change the tag afterwards to
    // cover that order too.
    Camera& MakeCamera(const char* name, bool tagged) {
        auto& object = engine->CreateObject(name);
        if (tagged) object.SetTag(Camera::kMainCameraTag);
        return object.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    MakeCamera("Minimap", false);
    EXPECT_EQ(Camera::main(), nullptr);

    Camera& first = MakeCamera("First", true);
    Camera& second = MakeCamera("Second", true);
    EXPECT_EQ(Camera::main(), &first);

    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    first.SetEnabled(true);
    // The camera itself is enabled again here, so only its inactive object rules it out.
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &second);

    // Leaves just the untagged camera and the one on the inactive object, so nothing qualifies.
    engine::Engine::DestroyImmediate(&second.gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

// The cameras are kept in a list as they are made; the answer still follows every change at once
// and, with several that qualify, the scenes' order rather than the order they were made in.
TEST_F(CameraTest, MainFollowsEveryChangeAndTheScenesOrder) {
    auto& rig = engine->CreateObject("Rig");             // first in the scene, its camera made last
    Camera& chase = MakeCamera("Chase", true);
    // As a child of Rig, Lens comes before Chase in the scene's order, although its camera is the
    // newer one.
    auto& lensObject = engine->CreateObject("Lens", &rig.transform());
    lensObject.SetTag(Camera::kMainCameraTag);
    Camera& lens = lensObject.AddComponent<Camera>();
    // Destroying Rig rules out its child's camera at once, though the objects go only at the
    // frame's end. Chase was untagged a few rows earlier, so the answer is null until it is tagged
    // again.
    struct Case {
        const char* name;
        std::function<void()> change;
        Camera* expected;
    } cases[] = {
        {"both qualify: the scenes' order", [] {}, &lens},
        {"the first switched off", [&] { lens.SetEnabled(false); }, &chase},
        {"back on", [&] { lens.SetEnabled(true); }, &lens},
        {"its parent inactive", [&] { rig.SetActive(false); }, &chase},
        {"its parent active again", [&] { rig.SetActive(true); }, &lens},
        {"re-tagged", [&] { lensObject.SetTag("Untagged"); }, &chase},
        {"the other re-tagged too", [&] { chase.gameObject().SetTag("Untagged"); }, nullptr},
        {"tagged again", [&] { lensObject.SetTag(Camera::kMainCameraTag); }, &lens},
        {"its parent being destroyed", [&] { engine::Engine::Destroy(&rig); }, nullptr},
        {"gone at the frame's end", [&] { Frames(1); }, nullptr},
        {"the other tagged again", [&] { chase.gameObject().SetTag(Camera::kMainCameraTag); }, &chase},
        {"its camera destroyed", [&] { engine::Engine::DestroyImmediate(&chase); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Camera::main(), c.expected);
    }
}

TEST_F(CameraTest, ACachedMainCameraIsKeptWhileItQualifiesAndLookedUpAgainOnceNot) {
    engine::Ref<Camera> cache;
    EXPECT_EQ(Camera::main(cache), nullptr);
    Camera& vehicle = MakeCamera("Vehicle", true);
    Camera& character = MakeCamera("Character", true);
    EXPECT_EQ(Camera::main(cache), &vehicle);
    // Once the switch-off has moved the cache to the second camera, the first coming back does not
    // win it back, although a fresh lookup would find it first. The last row destroys the cached
    // camera, so the Ref must not hand out the dead object.
    struct Case {
        const char* name;
        std::function<void()> change;
        Camera* expected;
    } cases[] = {
        {"unchanged", [] {}, &vehicle},
        {"switched off", [&] { vehicle.gameObject().SetActive(false); }, &character},
        {"the first back on keeps the cached one", [&] { vehicle.gameObject().SetActive(true); }, &character},
        {"untagged", [&] { character.gameObject().SetTag("Untagged"); }, &vehicle},
        {"destroyed", [&] { engine::Engine::DestroyImmediate(&vehicle.gameObject()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Camera::main(cache), c.expected);
    }
}

} // namespace

namespace {

TEST_F(CameraTest, WorldPointsLandOnTheScreenByPinholeProjection) {
    Camera& camera = MakeCamera("Main", true);
    camera.fieldOfView = 90.0f;  // the screen's half height is the depth
    camera.transform().SetPositionAndRotation({0, 1, 0}, engine::Quaternion::Euler(0, 90, 0));  // looking along +x
    // At depth 10 the half height is 10 and the half width 10 * 1920 / 1080 = 17.78. Facing +x,
    // right is -z, so z = -17.78 lands at 960 + 960 = 1920. Behind the camera the division by a
    // negative depth mirrors: 5 up at depth -10 gives 540 - 0.5 * 540 = 270. At depth 0 there is
    // nothing to divide by, and the centre is expected.
    const struct {
        const char* name;
        engine::Vector3 world;
        engine::Vector3 screen;
    } cases[] = {
        {"straight ahead", {10, 1, 0}, {960, 540, 10}},
        {"top edge", {10, 11, 0}, {960, 1080, 10}},
        {"right edge", {10, 1, -10 * 1920.0f / 1080.0f}, {1920, 540, 10}},
        {"behind, mirrored", {-10, 6, 0}, {960, 270, -10}},
        {"beside the lens", {0, 1, 3}, {960, 540, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Vector3 p = camera.WorldToScreenPoint(c.world, 1920, 1080);
        // x and y are pixels, z is the depth in world units, hence the separate tolerances.
        EXPECT_NEAR(p.x, c.screen.x, 0.05f);
        EXPECT_NEAR(p.y, c.screen.y, 0.05f);
        EXPECT_NEAR(p.z, c.screen.z, 1e-4f);
    }
}

} // namespace
