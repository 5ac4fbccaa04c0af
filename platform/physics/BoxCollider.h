/*
 * Holds a box's local centre and size; the setters flag a registered shape as changed, and
 * bounds() in the base class reaches ComputeBounds here.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace physics {

// A box of `size` (metres, local) around `center` (local).
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    BoxCollider(engine::Vector3 center, engine::Vector3 size) : Collider(ColliderShape::Box), _center(center), _size(size) {}

    engine::Vector3 center() const { return _center; }
    void SetCenter(engine::Vector3 center);
    engine::Vector3 size() const { return _size; }
    void SetSize(engine::Vector3 size);

protected:
    Bounds ComputeBounds() const override;

private:
    engine::Vector3 _center;
    // A default box is one metre along each local axis before the object's scale applies.
    engine::Vector3 _size = engine::Vector3::one();
};

} // namespace physics
