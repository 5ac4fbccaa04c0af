#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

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

} // namespace
