#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class Script;
struct Collision;

// A named object in a scene with a transform and an ordered list of components.
class GameObject final : public Object {
public:
    // Creates an object in the active scene, or under `parent` (and in its scene).
    static GameObject& Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer) {
        if (layer != _layer) ++s_layerChanges;
        _layer = layer;
    }
    // Grows with every change of any object's layer: who keeps layers can tell when to read them again.
    static std::uint32_t layerChanges() { return s_layerChanges; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return *_transform; }
    const Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }

    // Adds a component; when the object is active its creation and enabled hooks run at once.
    template <typename T, typename... Args>
        requires std::is_base_of_v<Component, T>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        // Scripts ask for their neighbours every frame and a failed cast walks the type's whole
        // hierarchy: the answers are kept per type until the component list changes.
        const void* key = &typeid(T);
        for (const Lookup& l : _lookups)
            if (l.type == key && (!l.owner || !l.owner->IsDestroying())) return static_cast<T*>(l.found);
        const Component* owner = nullptr;
        T* found = nullptr;
        for (const auto& c : _components) {
            if (c->IsDestroying()) continue;
            if ((found = dynamic_cast<T*>(c.get()))) {
                owner = c.get();
                break;
            }
        }
        RememberLookup(key, owner, found);
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (c->IsDestroying()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->children()) {
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t; t = t->parent()) {
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Collision and trigger hooks of every enabled script on this object, in component order.
    void SendCollisionEnter(const Collision& collision);
    void SendCollisionStay(const Collision& collision);
    void SendCollisionExit(const Collision& collision);
    void SendTriggerEnter(Component& otherCollider);
    void SendTriggerStay(Component& otherCollider);
    void SendTriggerExit(Component& otherCollider);

    ~GameObject() override;

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    GameObject(std::string name, Scene& scene);
    void Attach(std::unique_ptr<Component> component);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : _transform->children())
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
    }

    // The component found for a type and its cast pointer (an interface may sit elsewhere in the
    // object), or null for none. The first match only changes when a component is added or removed
    // (then the list is forgotten) or when the match itself starts being destroyed.
    struct Lookup {
        const void* type;
        const Component* owner;
        void* found;
    };
    void RememberLookup(const void* type, const Component* owner, const void* found) const;
    void ForgetLookups() { _lookups.clear(); }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    inline static std::uint32_t s_layerChanges = 0;
    bool _activeSelf = true;
    Scene* _scene;
    Transform* _transform;
    std::vector<std::unique_ptr<Component>> _components;
    mutable std::vector<Lookup> _lookups;
};

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

} // namespace engine
