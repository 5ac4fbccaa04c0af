#pragma once
// Small helpers the collider shapes share for their world bounds.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cmath>

namespace physics::shape_math {

inline engine::Vector3 Abs(engine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline float MaxComponent(engine::Vector3 v) { return std::fmax(v.x, std::fmax(v.y, v.z)); }

// Extents of a box of half sizes `half` turned by `q`, along the world axes.
inline engine::Vector3 RotatedExtents(engine::Quaternion q, engine::Vector3 half) {
    engine::Vector3 ax = Abs(q * engine::Vector3::right()) * half.x;
    engine::Vector3 ay = Abs(q * engine::Vector3::up()) * half.y;
    engine::Vector3 az = Abs(q * engine::Vector3::forward()) * half.z;
    return ax + ay + az;
}

// Capsule radius and half length of its inner segment after scaling (metres).
struct ScaledCapsule {
    float radius;
    float halfSegment;
};
inline ScaledCapsule ScaleCapsule(float radius, float height, int axis, engine::Vector3 scale) {
    scale = Abs(scale);
    float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
    float across = axis == 0 ? std::fmax(scale.y, scale.z) : (axis == 1 ? std::fmax(scale.x, scale.z) : std::fmax(scale.x, scale.y));
    float r = std::fabs(radius) * across;
    float half = std::fmax(0.0f, std::fabs(height) * along * 0.5f - r);
    return {r, half};
}

inline engine::Vector3 AxisVector(int axis) {
    return axis == 0 ? engine::Vector3::right() : (axis == 1 ? engine::Vector3::up() : engine::Vector3::forward());
}

} // namespace physics::shape_math
