#pragma once
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

namespace Orvanta {

// A small panel that hides itself kHideDelay seconds (game time) after each time it is shown.
class PlayersLeaderboard final : public engine::Script {
public:
    static constexpr float kHideDelay = 3.0f;

protected:
    void OnEnabled() override;

private:
    engine::Routine DisableAfterDelay();
    engine::RoutineHandle _routine;
};

} // namespace Orvanta
