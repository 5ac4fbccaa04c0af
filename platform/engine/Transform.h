#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>

#include <string_view>
#include <vector>

namespace engine {

// Position, rotation and scale of a game object, relative to its parent.
class Transform final : public Component {
public:
    Transform* parent() const { return _parent; }
    // worldPositionStays keeps the world pose; otherwise the local pose is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<std::size_t>(index)); }
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    // Finds a descendant by name or by a path of names separated by '/', e.g. "Body/Wheel FL".
    Transform* Find(std::string_view path) const;

    Vector3 localPosition() const { return _localPosition; }
    Quaternion localRotation() const { return _localRotation; }
    Vector3 localScale() const { return _localScale; }
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        _localPosition = p;
        ++_revision;
    }
    void SetLocalRotation(Quaternion q) {
        _localRotation = q.normalized();
        ++_revision;
    }
    void SetLocalScale(Vector3 s) {
        _localScale = s;
        ++_revision;
    }
    // Grows with every change of the local pose or the parent: a sum over a chain of parents
    // that has not grown means the world pose has not changed (the physics world skips still
    // colliders this way).
    std::uint32_t revision() const { return _revision; }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    // In the header: a root's pose is its local one, asked for many times a step.
    Vector3 position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }
    Quaternion rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    // Direction with scale, as for velocities of scaled children.
    Vector3 TransformVector(Vector3 local) const;
    Vector3 InverseTransformVector(Vector3 world) const;

    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

private:
    friend class GameObject;
    friend class Engine;
    Transform() = default;
    void DetachFromParent();
    static void MoveToScene(GameObject& object, class Scene& to);

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::one();
    std::uint32_t _revision = 0;
};

} // namespace engine
