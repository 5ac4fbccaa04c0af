#pragma once
#include <vector>

namespace carkit {

// Engine torque (N·m) over engine speed (rpm), linear between points and flat beyond the ends.
class TorqueCurve {
public:
    struct Point {
        float rpm = 0.0f;
        float torque = 0.0f; // N·m
    };

    TorqueCurve() = default;
    explicit TorqueCurve(std::vector<Point> points);

    // A road-car shape: 60 % of peak at idle, the peak at `peakRPM`, 70 % at the red line.
    static TorqueCurve Default(float peakTorque, float peakRPM, float minRPM, float maxRPM);

    // Keeps the points ordered by rpm; a point at an existing rpm replaces it.
    void AddPoint(float rpm, float torque);
    void Clear() {
        _points.clear();
        _peakTorque = 0.0f;
    }
    bool empty() const { return _points.empty(); }
    const std::vector<Point>& points() const { return _points; }

    // 0 for an empty curve.
    float Evaluate(float rpm) const;
    // Kept as points are added: the engine reads it every physics step.
    float PeakTorque() const { return _peakTorque; }
    float PeakRPM() const;

private:
    std::vector<Point> _points;
    float _peakTorque = 0.0f;  // the highest point's torque, 0 when none is above it
};

} // namespace carkit
