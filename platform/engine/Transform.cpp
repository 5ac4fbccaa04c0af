/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * the parent chain. World setters convert into the parent's space before storing, and changes of
 * pose or parent raise _revision. SetParent also keeps scene ownership and the active state in
 * step with the tree.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

#include <algorithm>

namespace engine {
namespace {

Vector3 SafeDivide(Vector3 v, Vector3 s) {
    // An axis scaled to 0 has lost its coordinate, so it comes back as 0 instead of infinity or
    // NaN.
    auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

} // namespace

int Transform::GetSiblingIndex() const {
    if (!_parent) {
        auto roots = gameObject().scene().GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        // A root being destroyed is not in the list, and its index is then the number of roots.
        return static_cast<int>(it - roots.begin());
    }
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Roots have no sibling list; their order is that of the scene's objects.
    if (!_parent) return;
    auto& siblings = _parent->_children;
    std::erase(siblings, this);
    // Clamped after the removal, so the index counts the other siblings: among three children, 9
    // becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform, which therefore counts as its own child. SetParent relies on that
    // to refuse parenting an object to itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* child : _children) {
        if (child->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return child;
        // A miss below this child does not end the search, as a later sibling may have the same
        // name.
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Vector3 Transform::lossyScale() const {
    // Multiplied axis by axis with rotations ignored, so it is only approximate when a rotated
    // child sits under an unevenly scaled parent.
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::SetPosition(Vector3 p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    ++_revision;
}

void Transform::SetRotation(Quaternion q) {
    ++_revision;
    if (!_parent) {
        _localRotation = q.normalized();
        return;
    }
    // Normalised once, after the parent's rotation is taken out: that is a unit rotation, so the
    // product only differs from a unit one by q's length and rounding. A null q still means none.
    if (Quaternion::Dot(q, q) < 1e-18f) q = Quaternion::identity();
    // World is parent times local, so the parent's inverse goes on the left: a yaw of 90 under a
    // parent at 30 is stored as 60.
    _localRotation = (Quaternion::Inverse(_parent->rotation()) * q).normalized();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move. With scale 2, yaw 90 and position (0, 0, 5), the point (1, 0,
    // 0) goes to (2, 0, 0), (0, 0, -2) and (0, 0, 3).
    Vector3 inParent = _localPosition + _localRotation * Vector3::Scale(_localScale, local);
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse, so the outermost parent comes off first and this
    // transform's scale last.
    Vector3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    return SafeDivide(Quaternion::Inverse(_localRotation) * (inParent - _localPosition), _localScale);
}

Vector3 Transform::TransformVector(Vector3 local) const {
    // As for a point but without the position, since an offset does not depend on where it starts.
    Vector3 inParent = _localRotation * Vector3::Scale(_localScale, local);
    return _parent ? _parent->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
    Vector3 inParent = _parent ? _parent->InverseTransformVector(world) : world;
    return SafeDivide(Quaternion::Inverse(_localRotation) * inParent, _localScale);
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeToSelf)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 d = worldTarget - position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, worldUp));
}

// Leaves the local values alone, so the world pose jumps unless the caller restores it as
// SetParent does.
void Transform::DetachFromParent() {
    if (_parent) std::erase(_parent->_children, this);
    _parent = nullptr;
    ++_revision;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // A loop in the tree would keep root() and the recursive conversions from ever ending.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot parent " + gameObject().name() + " under its own descendant");
        return;
    }
    GameObject& object = gameObject();
    bool wasActive = object.activeInHierarchy();
    // Read before detaching, because these values depend on the old parent chain.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    DetachFromParent();
    _parent = newParent;
    ++_revision;
    if (newParent) {
        newParent->_children.push_back(this);
        if (&newParent->gameObject().scene() != &object.scene()) MoveToScene(object, newParent->gameObject().scene());
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // World scale 2 under a parent of scale 4 is stored as 0.5.
        _localScale = _parent ? SafeDivide(worldScale, _parent->lossyScale()) : worldScale;
        ++_revision;
    }
    // Activation comes last, so the engine finds the new parent, scene and pose in place.
    bool nowActive = object.activeInHierarchy();
    if (wasActive != nowActive && Engine::Exists()) {
        if (nowActive)
            Engine::Get().ActivateHierarchy(object);
        else
            Engine::Get().DeactivateHierarchy(object);
    }
}

// Ownership follows the hierarchy: a subtree always lives in one scene.
void Transform::MoveToScene(GameObject& object, Scene& to) {
    Scene& from = object.scene();
    auto it = std::find_if(from._objects.begin(), from._objects.end(),
                           [&](const std::unique_ptr<GameObject>& o) { return o.get() == &object; });
    if (it != from._objects.end()) {
        // Moving leaves an empty pointer in the old list, which the erase then removes. The object
        // goes to the end of the new scene's order.
        to._objects.push_back(std::move(*it));
        from._objects.erase(it);
    }
    object._scene = &to;
    // The scene's list is flat and holds descendants separately, so each has to be moved by
    // itself.
    for (Transform* child : object.transform().children()) MoveToScene(child->gameObject(), to);
}

} // namespace engine
