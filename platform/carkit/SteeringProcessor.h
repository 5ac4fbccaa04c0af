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
    bool counterSteering = false;     // steer into a slide on its own
    float counterSteerFactor = 0.5f;

    float processedSteerInput = 0.0f; // -1..1, positive to the right

    // `bodySideSlip`: the car's sideways velocity over its speed (positive sliding right).
    float Update(float dt, float input, float speedKmh, float bodySideSlip);
    // Share of full lock allowed at this speed.
    float Limit(float speedKmh) const;
    void Reset() { processedSteerInput = 0.0f; }
};

} // namespace carkit
