/*
 * Starts with the upscaler off, then counts frames in a routine and lets EndWindow switch it after
 * each full window. Without an upscaler the routine is never started.
 */
#include "shell/SGSR2_Controller.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Orvanta {

void SGSR2_Controller::OnStarted() {
    _upscaler = GetComponent<services::Upscaler>();
    if (!_upscaler) {
        engine::Log::Warning("[SGSR2_Controller] No upscaler component found on " + gameObject().name() + ".");
        return;
    }
    _upscaler->SetEnabled(false);
    _isUpscalerEnabled = false;
    StartRoutine(Watch());
}

// Watch calls this only with a positive _elapsedTime, so the division is defined. By default, 85
// frames in 5 seconds give 17 and switch it on, 125 give 25 and switch it off, and 100 give 20 and
// change nothing.
void SGSR2_Controller::EndWindow() {
    const double average = static_cast<double>(_frameCount) / _elapsedTime;
    if (_upscaler) {
        if (_upscaler->enabled() && average > disableAboveFPS + kRateTolerance) {
            _upscaler->SetEnabled(false);
            _isUpscalerEnabled = false;
        } else if (!_upscaler->enabled() && average < enableBelowFPS - kRateTolerance) {
            _upscaler->SetEnabled(true);
            _isUpscalerEnabled = true;
        }
    }
    _frameCount = 0;
    _elapsedTime = 0.0;
}

engine::Routine SGSR2_Controller::Watch() {
    co_await engine::WaitForSeconds(initialDelay);
    _frameCount = 0;
    _elapsedTime = 0.0;
    for (;;) {
        // The window is judged before this frame is counted.
        if (_elapsedTime >= checkInterval && _elapsedTime > 0.0) EndWindow();
        ++_frameCount;
        _elapsedTime += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }
}

} // namespace Orvanta
