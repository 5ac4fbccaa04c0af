#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// A scene component with nothing to do yet.
class SettingsInitializer final : public engine::Script {
protected:
    void OnStarted() override;
    void OnFrame() override;
};

} // namespace Orvanta
