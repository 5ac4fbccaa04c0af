#pragma once
#include "platform/physics/Collider.h"

namespace physics {

// A sphere of `radius` (metres, scaled by the largest scale axis) around `center` (local).
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    explicit SphereCollider(float radius, engine::Vector3 center = {}) : Collider(ColliderShape::Sphere), _center(center), _radius(radius) {}

    engine::Vector3 center() const { return _center; }
    void SetCenter(engine::Vector3 center);
    float radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    Bounds ComputeBounds() const override;

private:
    engine::Vector3 _center;
    float _radius = 0.5f;
};

} // namespace physics
