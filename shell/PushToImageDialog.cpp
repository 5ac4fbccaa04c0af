/*
 * Fits the view to a pushed picture and opens its link on a press. Disabling the dialog clears the
 * shared canvas's open flag too, so closing it without the button is also reported.
 */
#include "shell/PushToImageDialog.h"

#include "platform/app/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "shell/SharedCanvas.h"

namespace Orvanta {

void PushToImageDialog::SetPreviewImage(std::shared_ptr<const ui::Texture> image) {
    if (!previewImage) return;
    // The size must be read before the move below empties `image`; no picture gives a zero size. A
    // 1000 by 500 picture keeps that size and shows at 425.5 by 212.75 through the scale.
    engine::Vector2 size = image ? engine::Vector2{static_cast<float>(image->width), static_cast<float>(image->height)}
                                 : engine::Vector2{};
    previewImage->SetTexture(std::move(image));
    auto& object = previewImage->gameObject();
    auto* rect = object.GetComponent<ui::RectTransform>();
    if (!rect) rect = &object.AddComponent<ui::RectTransform>();
    rect->SetSizeDelta(size);
    object.transform().SetLocalScale(engine::Vector3{kPreviewScale, kPreviewScale, kPreviewScale});
}

void PushToImageDialog::OpenLink() {
    device::Application::OpenURL(_url);
    gameObject().SetActive(false);
    if (auto* canvas = SharedCanvas::Instance()) canvas->SetIsPushToImageOpened(false);
}

void PushToImageDialog::OnDisabled() {
    if (auto* canvas = SharedCanvas::Instance()) canvas->SetIsPushToImageOpened(false);
}

} // namespace Orvanta
