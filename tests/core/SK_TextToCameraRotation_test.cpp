/*
 * Checks that a label takes over the rotation of the camera tagged as the main one within a frame.
 */
#include "core/SK_TextToCameraRotation.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class CameraFacingLabelTest : public testing_support::EngineTest {};

TEST_F(CameraFacingLabelTest, ACameraFacingLabelTakesTheMainCamerasRotation) {
    auto& camera = engine::GameObject::Create("Camera");
    camera.SetTag(render::Camera::kMainCameraTag);
    camera.AddComponent<render::Camera>();
    camera.transform().SetRotation(engine::Quaternion::Euler(10.0f, 30.0f, 0.0f));
    auto& label = engine::GameObject::Create("Label");
    label.AddComponent<SK_TextToCameraRotation>();
    Frames(1);
    // The angle between the rotations is compared, because q and -q describe the same rotation
    // although their components differ.
    EXPECT_LT(engine::Quaternion::Angle(label.transform().rotation(), camera.transform().rotation()), 0.01f);
}

} // namespace
