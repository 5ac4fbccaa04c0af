#pragma once
#include "platform/engine/Object.h"

#include <string>

namespace engine {

class GameObject;
class Transform;

// Anything attached to a game object. Owned by its object; lives as long as it does.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    // Kept beside the object pointer: scripts ask for it many times a frame.
    Transform& transform() const { return *_transform; }
    const std::string& name() const;

    template <typename T>
    T* GetComponent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;  // the object's, which it keeps for life
};

} // namespace engine
