#pragma once

namespace carkit {

// Turns the driver's steering input (-1..1) into the steering the wheels get: smoothed, limited
// with speed, optionally with counter-steer help.
class SteeringProcessor {
public:
    float steerSpeed = 5.0f;          // 1/s toward the input
    float returnSpeed = 7.0f;         // 1/s back toward the centre
    bool steeringLimiter = true;      // less lock at speed
    float highSpeedLimit = 0.4f;      // share of full lock left at limitSpeedKmh and above
    float limitSpeedKmh = 180.0f;
    // Steer into a slide on its own: once the car slides, the front wheels are turned towards
    // where the front axle travels, by this share of the way, and the driver's steering acts on
    // top of that (so hands off the wheel keep the front tracking through a drift).
    bool counterSteering = false;
    float counterSteerFactor = 0.5f;
    float counterSteerOnsetDegrees = 3.0f;  // slip angle where the help starts
    float counterSteerFullDegrees = 10.0f;  // and where it is all there

    float processedSteerInput = 0.0f; // -1..1, positive to the right

    // `travelSteer`: the steering (share of full lock) that would point the front wheels along
    // the front axle's travel; `slipDegrees`: the car's slip angle, magnitude.
    float Update(float dt, float input, float speedKmh, float travelSteer, float slipDegrees = 90.0f);
    // Share of the counter-steer help at a slip angle, 0..1.
    float CounterSteerShare(float slipDegrees) const;
    // Share of full lock allowed at this speed.
    float Limit(float speedKmh) const;
    void Reset() { processedSteerInput = 0.0f; }
};

} // namespace carkit
