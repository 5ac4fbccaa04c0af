/*
 * Enabling the panel cancels the countdown still pending before starting another, so a quick
 * re-show gets the full delay.
 */
#include "shell/PlayersLeaderboard.h"

#include "platform/engine/GameObject.h"

namespace Orvanta {

void PlayersLeaderboard::OnEnabled() {
    if (_routine) StopRoutine(_routine);
    _routine = StartRoutine(DisableAfterDelay());
}

engine::Routine PlayersLeaderboard::DisableAfterDelay() {
    co_await engine::WaitForSeconds(kHideDelay);
    gameObject().SetActive(false);
}

} // namespace Orvanta
