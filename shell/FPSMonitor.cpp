/*
 * Turns a frame's duration into a whole frame rate at a fixed interval and sends an analytics
 * event for the first rate below the threshold. The flag that stops further events is kept on the
 * shared canvas, not here.
 */
#include "shell/FPSMonitor.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "shell/FirebaseManager.h"
#include "shell/SharedCanvas.h"

#include <cmath>
#include <string>

void FPSMonitor::OnStarted() {
    InvokeRepeating("CheckFPS", checkInterval, checkInterval, [this] { CheckFPS(); });
}

int FPSMonitor::RoundHalfToEven(double value) {
    constexpr double limit = 1.0e9;  // keeps the conversion defined for absurd readings
    // The negated test also sends NaN to the limit, since every ordered comparison with NaN is
    // false.
    if (!(value < limit)) value = limit;
    if (!(value > -limit)) value = -limit;
    double whole = std::floor(value);
    double fraction = value - whole;
    // 19.5 has the odd floor 19 and goes up to 20, which the default threshold does not count as
    // low; 20.5 stays at 20.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<int>(whole);
}

std::optional<int> FPSMonitor::MeasureRate(float unscaledDeltaSeconds) {
    if (!(unscaledDeltaSeconds > 0.0f)) return std::nullopt;
    // In the engine's float: a frame of 1/19.5 s must read 19.5, which double would make 19.4999997.
    const float rate = 1.0f / unscaledDeltaSeconds;
    return RoundHalfToEven(rate);
}

void FPSMonitor::CheckFPS() {
    auto rate = MeasureRate(engine::Time::unscaledDeltaTime());
    if (!rate) return;  // no frame measured yet
    engine::Log::Info("FPS Check: " + std::to_string(*rate));
    if (*rate >= fpsThreshold) return;
    Orvanta::SharedCanvas* canvas = Orvanta::SharedCanvas::Instance();
    if (!canvas || canvas->FPSWarningShown()) return;
    canvas->SetFPSWarningShown(true);
    if (Orvanta::FirebaseManager::Instance)
        Orvanta::FirebaseManager::Instance->LogEvent("LowFPSMonitor", "FPS", std::to_string(*rate));
}
