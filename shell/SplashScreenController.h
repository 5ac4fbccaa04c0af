#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// The first scene's controller: lets go of any scene the address loader holds and loads the main menu.
class SplashScreenController final : public engine::Script {
protected:
    void OnStarted() override;
};

} // namespace Orvanta
