#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace carkit {

// Gear states in the order the recorder stores them.
enum class GearState { Park = 0, Reverse = 1, Neutral = 2, Drive = 3 };

// Automatic: reverse is taken by holding the brake at a standstill. AutomaticDNRP: the driver (or
// the input manager) selects D, N, R or P. Manual: ShiftUp/ShiftDown only.
enum class TransmissionType { Automatic = 0, AutomaticDNRP = 1, Manual = 2 };

// Gear ratios and the automatic shifting between them.
class Gearbox {
public:
    std::vector<float> gearRatios{2.66f, 1.78f, 1.3f, 1.0f, 0.84f, 0.7f};
    float reverseRatio = 2.9f;
    float shiftDelay = 0.25f;        // s without drive while a gear changes
    float shiftUpFraction = 0.85f;   // of the red line: shift up above it
    float shiftDownFraction = 0.45f; // of the red line: shift down below it
    float shiftHold = 0.5f;          // s after a change before the next automatic one
    TransmissionType transmissionType = TransmissionType::Automatic;

    GearState gearState = GearState::Drive;
    int currentGear = 0;             // index into gearRatios
    bool shifting = false;
    // Set by whoever drives the gearbox from outside (a network copy, a replay): no automatic
    // changes; OverrideGear sets gear and state.
    bool overrideGear = false;

    // Signed ratio engine-to-differential: negative in reverse, 0 in N and P. Inline: the car
    // reads it every physics step.
    float Ratio() const {
        switch (gearState) {
        case GearState::Drive:
            if (gearRatios.empty()) return 0.0f;
            return gearRatios[static_cast<std::size_t>(std::clamp(currentGear, 0, GearCount() - 1))];
        case GearState::Reverse:
            return -reverseRatio;
        default:
            return 0.0f;
        }
    }
    // Drive reaches the wheels: a gear is in and no change is under way.
    bool Engaged() const { return !shifting && Ratio() != 0.0f; }
    bool NGear() const { return gearState == GearState::Neutral; }
    int GearCount() const { return static_cast<int>(gearRatios.size()); }

    void SetGearState(GearState state);
    void OverrideGear(int gear, GearState state);
    void ShiftUp();
    void ShiftDown();

    // Automatic shifting on the engine speed the car's road speed makes in this gear (so neither a
    // slipping clutch nor wheelspin shifts). `forwardSpeedKmh` is signed along the car; `throttle` and `brake` are the
    // driver's pedals (0..1) before any reverse swap.
    void Update(float dt, float roadRPMAtEngine, float maxRPM, float forwardSpeedKmh, float throttle, float brake);

private:
    void BeginShift(int gear);
    float _shiftTimer = 0.0f;
    float _sinceShift = 1e6f;       // s since the last change: long ago at first
};

} // namespace carkit
