#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace ui {
class Button;
}

namespace Orvanta {

// A lock over a map button that a rewarded ad lifts for good. The flag is stored under the name of
// the overlay's parent (the map button).
class LockedWatchAd final : public engine::Script {
public:
    engine::Ref<ui::Button> _watchAdButton; // on the overlay

protected:
    void OnStarted() override;

private:
    // The nearest button on the overlay's object or above it (the map's).
    ui::Button* MapButton() const;
    std::string MapName() const;
};

} // namespace Orvanta
