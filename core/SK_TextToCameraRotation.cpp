/*
 * Keeps the object parallel to the screen; without a main camera its rotation stays as it was.
 */
#include "core/SK_TextToCameraRotation.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

void SK_TextToCameraRotation::OnFrame() {
    if (render::Camera* camera = render::Camera::main(_camera)) transform().SetRotation(camera->transform().rotation());
}
