#pragma once
#include "platform/engine/Script.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/LayerMask.h"

#include <string>

namespace physics {

class Rigidbody;
class PhysicsWorld;
struct ColliderRecord;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Base of the colliders. A collider on an object with a Rigidbody, or below one, is part of that
// body's compound shape; any other collider is static. The object's layer and scale apply. It is
// in the physics world while it is enabled and its object active.
class Collider : public engine::Script {
public:
    ~Collider() override;

    ColliderShape shape() const { return _shape; }

    // A trigger reports trigger enter/exit instead of colliding.
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool value);

    // Surface name the ground tables match on ("" when none).
    const std::string& material() const { return _material; }
    void SetMaterial(std::string name) { _material = std::move(name); }
    // Friction coefficient; two surfaces combine by their average.
    float friction() const { return _friction; }
    void SetFriction(float coefficient);
    // Restitution 0..1; two surfaces combine by their average.
    float bounciness() const { return _bounciness; }
    void SetBounciness(float value);

    // Layers this collider never touches, on top of the layer collision matrix.
    LayerMask excludeLayers() const { return _excludeLayers; }
    void SetExcludeLayers(LayerMask mask);

    int layer() const;
    // The body this collider belongs to (its own object's or a parent's), null when static.
    Rigidbody* attachedRigidbody() const;
    // World axis-aligned box around the shape, with scale.
    Bounds bounds() const { return ComputeBounds(); }

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) {}
    // Subclasses call this when their shape parameters change.
    void ShapeChanged();
    virtual Bounds ComputeBounds() const = 0;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    ColliderShape _shape;
    bool _isTrigger = false;
    std::string _material;
    float _friction = 0.6f;
    float _bounciness = 0.0f;
    LayerMask _excludeLayers;
    ColliderRecord* _record = nullptr;  // owned by the world while registered
};

} // namespace physics
