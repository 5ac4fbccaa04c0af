/*
 * Describes a capsule by local centre, radius, full height and axis; each setter flags a
 * registered shape as changed, and the base class asks ComputeBounds for the world box.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace physics {

// A capsule along a local axis: `height` is the full length including the two caps (metres).
class CapsuleCollider final : public Collider {
public:
    // The values double as axis indices: ComputeBounds casts them to int for the shape maths, so
    // they must stay 0, 1 and 2.
    enum class Axis { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    CapsuleCollider(float radius, float height, Axis direction = Axis::Y, engine::Vector3 center = {})
        : Collider(ColliderShape::Capsule), _center(center), _radius(radius), _height(height), _direction(direction) {}

    engine::Vector3 center() const { return _center; }
    void SetCenter(engine::Vector3 center);
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    Axis direction() const { return _direction; }
    void SetDirection(Axis axis);

protected:
    Bounds ComputeBounds() const override;

private:
    engine::Vector3 _center;
    float _radius = 0.5f;
    // With the caps of radius 0.5 included, the default leaves a straight middle part of 1 metre.
    float _height = 2.0f;
    Axis _direction = Axis::Y;
};

} // namespace physics
