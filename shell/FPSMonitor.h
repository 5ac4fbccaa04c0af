#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <optional>

// Samples the frame rate every checkInterval seconds of game time and reports the first low reading of a
// run (per overlay canvas) to analytics. Held by the overlay canvas.
class FPSMonitor final : public engine::Script {
public:
    // ---- scene data
    int fpsThreshold = 20;        // frames a second
    float checkInterval = 10.0f;  // seconds, scaled clock
    bool isSceneLoading = false;  // told by the overlay canvas; not used for the sample
    engine::Ref<engine::GameObject> fpsWarningPopup;  // never shown

    // The repeating sample.
    void CheckFPS();
    void SetSceneLoading(bool loading) { isSceneLoading = loading; }

    // The rate of one frame of `unscaledDeltaSeconds`, to the nearest whole number (halves to even);
    // none for a frame without duration.
    static std::optional<int> MeasureRate(float unscaledDeltaSeconds);
    static int RoundHalfToEven(double value);

protected:
    void OnStarted() override;
};
