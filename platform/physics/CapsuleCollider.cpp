/*
 * Turns away non-finite dimensions and strips their sign as they are set, and derives the world
 * box from the scaled axis segment and cap radius on every request.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/engine/Transform.h"
#include "platform/physics/ShapeMath.h"

#include <cmath>

namespace physics {

void CapsuleCollider::SetCenter(engine::Vector3 center) {
    if (!center.IsFinite()) return;
    _center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) return;
    _radius = std::fabs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height)) return;
    _height = std::fabs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
    _direction = axis;
    ShapeChanged();
}

Bounds CapsuleCollider::ComputeBounds() const {
    const engine::Transform& t = transform();
    int axis = static_cast<int>(_direction);
    auto c = shape_math::ScaleCapsule(_radius, _height, axis, t.lossyScale());
    engine::Vector3 dir = t.rotation() * shape_math::AxisVector(axis);
    // The box of a segment widened by a sphere: the segment reaches |dir| * halfSegment along each
    // world axis and the radius adds the same everywhere. With dir (0, 1, 0), halfSegment 0.5 and
    // radius 0.5 the extents are (0.5, 1, 0.5).
    engine::Vector3 extents = shape_math::Abs(dir) * c.halfSegment + engine::Vector3{c.radius, c.radius, c.radius};
    return {t.TransformPoint(_center), extents};
}

} // namespace physics
