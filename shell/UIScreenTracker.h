#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// Notes when its screen was last shown; reports nothing.
class UIScreenTracker final : public engine::Script {
public:
    // Scaled seconds since start at the last showing; negative before the first.
    float shownAtSeconds() const { return _shownAtSeconds; }

protected:
    void OnEnabled() override;

private:
    float _shownAtSeconds = -1.0f;
};

} // namespace Orvanta
