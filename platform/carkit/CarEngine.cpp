/*
 * Keeps one engine's speed and turns it into drive and drag torque. Update runs the starter timer,
 * then eases rpm toward a target mixed from throttle and wheel speed. OutputTorque and
 * BrakingTorque read that stored rpm, so within a frame they reflect the last Update or whatever
 * an outside driver wrote.
 */
#include "platform/carkit/CarEngine.h"

#include <algorithm>
#include <cmath>

namespace carkit {

void CarEngine::StartEngine() {
    // A second call while starting returns early, so it can't restart the timer and delay the
    // start.
    if (engineRunning || engineStarting) return;
    engineStarting = true;
    _startTimer = 0.0f;
}

void CarEngine::KillEngine() {
    engineRunning = false;
    engineStarting = false;
}

[[gnu::hot]] float CarEngine::TorqueAt(float atRPM) const {
    if (!std::isfinite(atRPM) || atRPM >= maxRPM) return 0.0f;
    if (torqueCurve.empty()) return std::max(maxEngineTorque, 0.0f);
    const float peak = torqueCurve.PeakTorque();
    if (peak <= 0.0f) return 0.0f;
    // Dividing by the peak keeps only the curve's shape: with a peak of 260 and maxEngineTorque
    // raised to 390, a curve value of 200 gives 300.
    return std::max(torqueCurve.Evaluate(atRPM) * (maxEngineTorque / peak), 0.0f);
}

[[gnu::hot]] float CarEngine::OutputTorque(float throttle) const {
    if (!engineRunning) return 0.0f;
    return TorqueAt(rpm) * std::clamp(throttle, 0.0f, 1.0f);
}

[[gnu::hot]] float CarEngine::BrakingTorque(float throttle) const {
    if (maxRPM <= 0.0f) return 0.0f;
    const float closed = 1.0f - std::clamp(throttle, 0.0f, 1.0f);
    return std::max(engineBrakeTorque, 0.0f) * closed * std::clamp(rpm / maxRPM, 0.0f, 1.0f);
}

[[gnu::hot]] void CarEngine::Update(float dt, float throttle, float connectedRPM, float engagement, bool loaded) {
    if (engineStarting) {
        _startTimer += dt;
        if (_startTimer >= startDuration) {
            engineStarting = false;
            engineRunning = true;
        }
    }
    // Comes after the starter block so that an engine whose rpm is driven from outside still
    // finishes starting.
    if (overrideRPM) return;
    throttle = std::clamp(std::isfinite(throttle) ? throttle : 0.0f, 0.0f, 1.0f);
    engagement = std::clamp(std::isfinite(engagement) ? engagement : 0.0f, 0.0f, 1.0f);
    if (!std::isfinite(connectedRPM)) connectedRPM = 0.0f;
    float target;
    if (!engineRunning) {
        target = engagement * std::fabs(connectedRPM);
    } else {
        const float top = loaded ? std::clamp(clutchSlipRPM, minRPM, maxRPM) : maxRPM;
        const float free = minRPM + throttle * (top - minRPM);
        // Defaults, half throttle, loaded: free is 800 + 0.5 × 2700 = 2150; wheels at 3000 and
        // engagement 0.5 give 2575. The 2% headroom lets wheels push rpm past the red line, where
        // TorqueAt returns 0.
        target = std::clamp(free + (std::fabs(connectedRPM) - free) * engagement, minRPM, maxRPM * 1.02f);
    }
    // A fully engaged clutch ties the engine to the wheels at once.
    const float rate = engagement >= 0.999f ? 1.0f : std::clamp(dt * rpmResponse, 0.0f, 1.0f);
    rpm += (target - rpm) * rate;
    if (!std::isfinite(rpm)) rpm = engineRunning ? minRPM : 0.0f;
}

} // namespace carkit
