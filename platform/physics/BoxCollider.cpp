/*
 * Setters drop non-finite input and pass accepted values on through ShapeChanged, while the bounds
 * are worked out afresh from the transform on each call.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/engine/Transform.h"
#include "platform/physics/ShapeMath.h"

#include <cmath>

namespace physics {

void BoxCollider::SetCenter(engine::Vector3 center) {
    if (!center.IsFinite()) return;
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(engine::Vector3 size) {
    if (!size.IsFinite()) return;
    _size = shape_math::Abs(size);
    ShapeChanged();
}

Bounds BoxCollider::ComputeBounds() const {
    const engine::Transform& t = transform();
    // Abs keeps mirrored scales positive: size (2, 1, 1) under scale (-1, 2, 1) gives half (1, 1,
    // 0.5).
    engine::Vector3 half = engine::Vector3::Scale(shape_math::Abs(t.lossyScale()), _size) * 0.5f;
    return {t.TransformPoint(_center), shape_math::RotatedExtents(t.rotation(), half)};
}

} // namespace physics
