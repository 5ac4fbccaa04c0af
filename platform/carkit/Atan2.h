#pragma once
#include <cmath>

namespace carkit {

// atan2 within two units in the last place of the library's, inline: the car works out slip
// angles every physics step, and the library's call costs more than the angle is worth. NaN in
// gives NaN out, and the signs of zeros are kept as atan2 keeps them.
inline float Atan2(float y, float x) {
    constexpr float kQuarterPi = 0.785398163f, kHalfPi = 1.570796327f, kPi = 3.141592654f;
    const float ay = std::fabs(y), ax = std::fabs(x);
    // Written out rather than std::max/min, which would drop a NaN x and give a finite angle.
    const bool steep = ay > ax;
    const float hi = steep ? ay : ax, lo = steep ? ax : ay;
    const float a = hi == 0.0f ? 0.0f : lo / hi;  // 0..1
    // Beyond tan(pi/8) the argument is moved about tan(pi/4), so the series stays short.
    const bool far = a > 0.414213562f;
    const float t = far ? (a - 1.0f) / (a + 1.0f) : a;
    const float z = t * t;
    float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    if (far) r += kQuarterPi;
    if (steep) r = kHalfPi - r;
    if (std::signbit(x)) r = kPi - r;
    return std::copysign(r, y);
}

} // namespace carkit
