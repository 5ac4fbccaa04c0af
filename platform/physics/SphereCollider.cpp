/*
 * Keeps a sphere's local centre and radius, reports accepted changes through ShapeChanged and
 * works out its world bounds from the transform.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/engine/Transform.h"
#include "platform/physics/ShapeMath.h"

#include <cmath>

namespace physics {

void SphereCollider::SetCenter(engine::Vector3 center) {
    if (!center.IsFinite()) return;
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) return;
    _radius = std::fabs(radius);
    ShapeChanged();
}

Bounds SphereCollider::ComputeBounds() const {
    const engine::Transform& t = transform();
    // Scale (1, -3, 2) with radius 0.5 gives 1.5 on every axis.
    float r = _radius * shape_math::MaxComponent(shape_math::Abs(t.lossyScale()));
    return {t.TransformPoint(_center), {r, r, r}};
}

} // namespace physics
