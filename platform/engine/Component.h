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
    Transform& transform() const;
    const std::string& name() const;

    template <typename T>
    T* GetComponent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* _gameObject = nullptr;
};

} // namespace engine
