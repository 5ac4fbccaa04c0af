/*
 * Holds the selected state and gear, and picks gears by itself unless the type is manual or the
 * gear is overridden. Driver calls and the automatic logic both start a gear change in BeginShift,
 * which sets the new gear at once and starts the timers that Update advances. While `shifting` is
 * set, ShiftUp and ShiftDown are ignored.
 */
#include "platform/carkit/Gearbox.h"

#include <algorithm>

namespace carkit {

// Asking for the current state does nothing, so a repeated call does not restart the shift timer.
void Gearbox::SetGearState(GearState state) {
    if (state == gearState) return;
    gearState = state;
    currentGear = 0;
    if (state == GearState::Drive || state == GearState::Reverse) BeginShift(0);
}

// Takes effect with no shift delay. With no ratios the clamp is skipped, as its upper bound of -1
// would lie below its lower one.
void Gearbox::OverrideGear(int gear, GearState state) {
    gearState = state;
    currentGear = gearRatios.empty() ? 0 : std::clamp(gear, 0, GearCount() - 1);
}

void Gearbox::ShiftUp() {
    if (shifting) return;
    if (gearState == GearState::Reverse) {
        gearState = GearState::Neutral;
    } else if (gearState == GearState::Neutral || gearState == GearState::Park) {
        gearState = GearState::Drive;
        BeginShift(0);
    } else if (currentGear + 1 < GearCount()) {
        BeginShift(currentGear + 1);
    }
}

void Gearbox::ShiftDown() {
    if (shifting) return;
    if (gearState == GearState::Drive) {
        if (currentGear > 0)
            BeginShift(currentGear - 1);
        else
            gearState = GearState::Neutral;
    } else if (gearState == GearState::Neutral) {
        gearState = GearState::Reverse;
        BeginShift(0);
    }
}

void Gearbox::BeginShift(int gear) {
    currentGear = gearRatios.empty() ? 0 : std::clamp(gear, 0, GearCount() - 1);
    shifting = shiftDelay > 0.0f;
    _shiftTimer = shiftDelay;
    _sinceShift = 0.0f;
}

[[gnu::hot]] void Gearbox::Update(float dt, float roadRPMAtEngine, float maxRPM, float forwardSpeedKmh, float throttle, float brake) {
    _sinceShift += dt;
    if (shifting) {
        _shiftTimer -= dt;
        if (_shiftTimer <= 0.0f) shifting = false;
    }
    // The timers run before this return, so a manual shift still finishes.
    if (overrideGear || transmissionType == TransmissionType::Manual) return;

    if (transmissionType == TransmissionType::Automatic) {
        // Reverse is the brake pedal held at a standstill; the throttle brings drive back.
        constexpr float kStandstillKmh = 3.0f;
        if (gearState == GearState::Drive && brake > 0.1f && throttle < 0.1f && forwardSpeedKmh < kStandstillKmh &&
            forwardSpeedKmh > -kStandstillKmh) {
            SetGearState(GearState::Reverse);
            return;
        }
        if (gearState == GearState::Reverse && throttle > 0.1f && forwardSpeedKmh > -kStandstillKmh) {
            SetGearState(GearState::Drive);
            return;
        }
        if (gearState == GearState::Neutral || gearState == GearState::Park) {
            if (throttle > 0.1f) SetGearState(GearState::Drive);
            return;
        }
    }

    // Delay and hold must both pass after a shift, which keeps two gears from trading places at a
    // borderline speed: with 0.2 s and 0.5 s, no automatic shift follows for 0.7 s.
    if (gearState != GearState::Drive || shifting || _sinceShift < shiftDelay + shiftHold) return;
    if (roadRPMAtEngine > maxRPM * shiftUpFraction && currentGear + 1 < GearCount() && forwardSpeedKmh > 0.0f) {
        BeginShift(currentGear + 1);
    } else if (roadRPMAtEngine < maxRPM * shiftDownFraction && currentGear > 0) {
        BeginShift(currentGear - 1);
    }
}

} // namespace carkit
