#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Texture.h"

#include <memory>
#include <string>

namespace Orvanta {

// Shows a picture sent by a push message; its button opens the link the picture leads to. While it is
// open the overlay canvas reports it (the ads facade keeps the banner hidden meanwhile).
class PushToImageDialog final : public engine::Script {
public:
    // Uniform scale of the picture's view.
    static constexpr float kPreviewScale = 0.4255f;

    // ---- scene data
    engine::Ref<ui::RawImage> previewImage;

    const std::string& Url() const { return _url; }
    void SetUrl(std::string url) { _url = std::move(url); }

    // Puts the picture in the view, sized to its pixel size and scaled by kPreviewScale.
    void SetPreviewImage(std::shared_ptr<const ui::Texture> image);
    // Bound to the dialog's button.
    void OpenLink();

protected:
    void OnDisabled() override;

private:
    std::string _url;
};

} // namespace Orvanta
