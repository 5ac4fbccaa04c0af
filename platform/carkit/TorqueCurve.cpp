/*
 * Builds a table of torque over rpm and reads it by linear interpolation. AddPoint is the way in
 * for the constructor and Default alike, and keeps the points sorted with no rpm twice. Evaluate's
 * binary search and its division both rely on that.
 */
#include "platform/carkit/TorqueCurve.h"

#include <algorithm>
#include <cmath>

namespace carkit {

TorqueCurve::TorqueCurve(std::vector<Point> points) {
    for (const Point& p : points) AddPoint(p.rpm, p.torque);
}

TorqueCurve TorqueCurve::Default(float peakTorque, float peakRPM, float minRPM, float maxRPM) {
    TorqueCurve curve;
    curve.AddPoint(minRPM, peakTorque * 0.6f);
    curve.AddPoint(peakRPM, peakTorque);
    curve.AddPoint(maxRPM, peakTorque * 0.7f);
    return curve;
}

void TorqueCurve::AddPoint(float rpm, float torque) {
    if (!std::isfinite(rpm) || !std::isfinite(torque)) return;
    // Finds the first point not below rpm: either the point to overwrite or the place where an
    // insert keeps the order.
    auto it = std::lower_bound(_points.begin(), _points.end(), rpm,
                               [](const Point& p, float r) { return p.rpm < r; });
    if (it != _points.end() && it->rpm == rpm)
        it->torque = torque;
    else
        _points.insert(it, Point{rpm, torque});
    // A replaced point may have been the peak: the points are few, so they are all looked at again.
    _peakTorque = 0.0f;
    for (const Point& p : _points) _peakTorque = std::max(_peakTorque, p.torque);
}

[[gnu::hot]] float TorqueCurve::Evaluate(float rpm) const {
    if (_points.empty()) return 0.0f;
    // An rpm that is not finite reads as the first point's torque.
    if (!std::isfinite(rpm) || rpm <= _points.front().rpm) return _points.front().torque;
    if (rpm >= _points.back().rpm) return _points.back().torque;
    // The end checks leave rpm strictly inside the range, so hi has a neighbour below it and the
    // gap is above zero. Between 1000 rpm at 60 and 3000 rpm at 100, 2000 rpm gives t = 0.5 and
    // 80.
    auto hi = std::upper_bound(_points.begin(), _points.end(), rpm,
                               [](float r, const Point& p) { return r < p.rpm; });
    auto lo = hi - 1;
    const float t = (rpm - lo->rpm) / (hi->rpm - lo->rpm);
    return lo->torque + (hi->torque - lo->torque) * t;
}

float TorqueCurve::PeakRPM() const {
    float peak = 0.0f, at = 0.0f;
    for (const Point& p : _points) {
        // Strictly greater, so equal peaks report the lowest rpm.
        if (p.torque > peak) {
            peak = p.torque;
            at = p.rpm;
        }
    }
    return at;
}

} // namespace carkit
