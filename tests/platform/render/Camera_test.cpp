#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using render::Camera;

class CameraTest : public testing_support::EngineTest {
protected:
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
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &second);

    engine::Engine::DestroyImmediate(&second.gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ACachedMainCameraIsKeptWhileItQualifiesAndLookedUpAgainOnceNot) {
    engine::Ref<Camera> cache;
    EXPECT_EQ(Camera::main(cache), nullptr);
    Camera& vehicle = MakeCamera("Vehicle", true);
    Camera& character = MakeCamera("Character", true);
    EXPECT_EQ(Camera::main(cache), &vehicle);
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
