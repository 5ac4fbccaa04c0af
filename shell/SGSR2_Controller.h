#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/services/Upscaler.h"

namespace Orvanta {

// Switches the temporal upscaler on its object on when the game runs slowly and off when it runs fast,
// judged on the average frame rate of checkInterval-second windows (unscaled time): on below
// enableBelowFPS, off above disableAboveFPS, unchanged in between. Off from the start; the first window
// begins after initialDelay seconds of game time.
class SGSR2_Controller final : public engine::Script {
public:
    // Frame rates within this margin of a threshold count as on it: a stepped or measured clock cannot
    // hit a rate such as 18 exactly.
    static constexpr double kRateTolerance = 1e-3;  // frames a second

    // ---- scene data
    float checkInterval = 5.0f;  // seconds
    float initialDelay = 5.0f;   // seconds
    int enableBelowFPS = 18;
    int disableAboveFPS = 24;

    bool isUpscalerEnabled() const { return _isUpscalerEnabled; }
    int frameCount() const { return _frameCount; }
    double elapsedTime() const { return _elapsedTime; }

protected:
    void OnStarted() override;

private:
    engine::Routine Watch();
    void EndWindow();

    engine::Ref<services::Upscaler> _upscaler;
    int _frameCount = 0;
    double _elapsedTime = 0.0;  // seconds
    bool _isUpscalerEnabled = false;
};

} // namespace Orvanta
