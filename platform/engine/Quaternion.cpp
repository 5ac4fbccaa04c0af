/*
 * Builds, decomposes and blends unit rotations. AngleAxis is the base for Euler and for the half
 * turn in FromToRotation, while LookRotation goes through a matrix unless the direction is level.
 * The blends treat q and -q as the same rotation and take the nearer of the two. RotateTowards
 * measures with Angle, then moves with Slerp, which hands over to Lerp when the two are close.
 */
#include "platform/engine/Quaternion.h"

#include "platform/engine/Mathf.h"

#include <algorithm>

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    // A unit axis (Euler's, a wheel's) would only be divided by 1.
    const Vector3 n = axis.sqrMagnitude() == 1.0f ? axis : axis.normalized();
    // Without an axis the result would be {0, 0, 0, cos(half)}, which is not of unit length.
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion holds half the angle: 180 degrees about up gives half = pi/2 and so about {0,
    // 1, 0, 0}.
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first on a vector. eulerAngles() takes this order apart, so the
    // two must change together.
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    Quaternion q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can carry the sine just past 1, where asin gives NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // Looking straight up or down, y and z turn about the same line and only their combination can
    // be known. Within about 0.26 degrees of that, x snaps to 90 or -90, y takes the whole turn
    // and z is 0.
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
    }
    // -90 becomes 270. A tiny negative angle can round to 360 itself, which must become 0 to stay
    // below 360.
    auto wrap = [](float a) { return Mathf::Repeat(a, 360.0f) >= 360.0f ? 0.0f : Mathf::Repeat(a, 360.0f); };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

namespace {

// LookRotation of a level forward with the world's up: a turn about up alone, with the same signs
// as the matrix way below (w >= 0 while the trace is positive, else y >= 0) at a fraction of its cost.
Quaternion LevelLookRotation(float fx, float fz) {
    const float m = std::sqrt(fx * fx + fz * fz);
    // Written as a negation so that a NaN length also ends here.
    if (!(m > 1e-5f)) return Quaternion::identity();
    const float c = fz / m, s = fx / m;  // cosine and sine of the turn
    if (c + c + 1.0f > 0.0f) {
        const float w = std::sqrt((1.0f + c) * 0.5f);
        return {0.0f, s / (w + w), 0.0f, w};
    }
    // Past 120 degrees w nears 0 and dividing by it would lose precision, so y comes from the
    // cosine and w is derived. A half turn has c = -1, giving y = 1 and w = 0.
    const float y = std::sqrt((1.0f - c) * 0.5f);
    return {0.0f, y, 0.0f, s / (y + y)};
}

} // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    if (forward.y == 0.0f && up == Vector3::up()) return LevelLookRotation(forward.x, forward.z);
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // With up parallel to forward the cross product vanishes, so the world's forward stands in for
    // up; if the view lies along that too, the plain right axis serves.
    if (r.sqrMagnitude() == 0.0f) r = Vector3::Cross(Vector3::forward(), f).normalized();
    if (r.sqrMagnitude() == 0.0f) r = Vector3::right();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is known to be large, never by one near
    // 0. A half turn about up has trace -1 and m11 = 1, so s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite directions have no single axis between them: any perpendicular to a will do, taken
    // from up when a lies along right.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and w is 1 + cos, which normalise to the sine and cosine of
    // half the angle. At 90 degrees both are 1 and become 0.7071.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 3.6 degrees apart the sine used as divisor gets too small, and a straight blend
    // is as good.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    // The dot is the cosine of half the angle, hence the doubling. Anything under about 0.16
    // degrees counts as 0.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by 0 and lands exactly on the target.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and 30 allowed, t is 1/3. A negative maxDegrees is clamped to 0 by
    // Slerp.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

} // namespace engine
