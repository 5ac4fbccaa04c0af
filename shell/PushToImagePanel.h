#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/RawImage.h"

#include <string>

namespace Orvanta {

// Holds a pushed image and its link; nothing reads them.
class PushToImagePanel final : public engine::Script {
public:
    // ---- scene data
    engine::Ref<ui::RawImage> _pushToImageRawImage;
    std::string URL;
};

} // namespace Orvanta
