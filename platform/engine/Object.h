#pragma once
#include <memory>
#include <string>

namespace engine {

// Shared between an object and every handle to it; cleared when the object is destroyed.
struct ObjectAnchor {
    class Object* target = nullptr;
};

// Base of everything that lives in a scene and can be destroyed: game objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return _instanceId; }
    // True between Destroy() and the moment the object is really gone.
    bool IsDestroying() const { return _destroying; }

    const std::shared_ptr<ObjectAnchor>& Anchor() const { return _anchor; }

protected:
    friend class Engine;
    friend class GameObject;
    // Called by the engine when the object is really destroyed: every handle tests false from now on.
    void ReleaseAnchor() { _anchor->target = nullptr; }
    bool _destroying = false;

private:
    std::shared_ptr<ObjectAnchor> _anchor;
    int _instanceId;
};

} // namespace engine
