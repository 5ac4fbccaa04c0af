/*
 * Builds game objects, keeps their component list and forwards collision and trigger hooks to
 * their scripts. Each object owns its components and starts with a Transform, to which it also
 * keeps a plain pointer. Changes to the list drop the cached GetComponent answers, while SetActive
 * and Attach call the Engine when scripts may have to start or stop.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Script.h"

namespace engine {

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return Engine::Get().CreateObject(std::move(name), parent);
}

GameObject::GameObject(std::string name, Scene& scene) : _name(std::move(name)), _scene(&scene) {
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->_gameObject = this;
    _transform = transform.get();
    transform->_transform = _transform;
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Components go before the object; handles to them were released by the engine.
    while (!_components.empty()) {
        // Removes from the back, so the Transform, which the constructor put in first, outlives
        // the components added after it.
        _components.pop_back();
        ForgetLookups();  // a later destructor may still look its neighbours up
    }
}

// Keeps one slot per type. A null result is stored too, with a null owner, so a failed search is
// not repeated until ForgetLookups. The pointer is already cast to the requested type and is only
// valid under that type's key.
void GameObject::RememberLookup(const void* type, const Component* owner, const void* found) const {
    // A match that started being destroyed is replaced in its slot.
    for (Lookup& l : _lookups)
        if (l.type == type) {
            l = {type, owner, const_cast<void*>(found)};
            return;
        }
    _lookups.push_back({type, owner, const_cast<void*>(found)});
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (!t->gameObject()._activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Compared with the state after the change, because the flag alone may alter nothing: under an
    // inactive parent both values are false, and the engine is not called.
    bool was = activeInHierarchy();
    _activeSelf = active;
    bool now = activeInHierarchy();
    if (was == now || !Engine::Exists()) return;
    if (now)
        Engine::Get().ActivateHierarchy(*this);
    else
        Engine::Get().DeactivateHierarchy(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    component->_transform = _transform;
    Component* raw = component.get();
    _components.push_back(std::move(component));
    // A component just added may answer a lookup cached as null. This comes before ActivateScript
    // so that the script's hooks find the new list.
    ForgetLookups();
    if (auto* script = dynamic_cast<Script*>(raw); script && activeInHierarchy() && Engine::Exists()) {
        Engine::Get().ActivateScript(*script);
    }
}

namespace {
// Hooks may destroy this object or its components: walk over handles.
template <typename Fn>
void ForEachEnabledScript(GameObject& object, Fn fn) {
    std::vector<Ref<Script>> scripts;
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<Script*>(c.get())) scripts.emplace_back(s);
    for (auto& ref : scripts) {
        Script* s = ref.Get();
        // Tested just before each call, so a script that an earlier hook destroyed or disabled is
        // skipped. Scripts added by a hook are not in the list and miss this event.
        if (s && s->isActiveAndEnabled()) fn(*s);
    }
}
} // namespace

void GameObject::SendCollisionEnter(const Collision& c) {
    ForEachEnabledScript(*this, [&](Script& s) { s.OnCollisionEnter(c); });
}
void GameObject::SendCollisionStay(const Collision& c) {
    ForEachEnabledScript(*this, [&](Script& s) { s.OnCollisionStay(c); });
}
void GameObject::SendCollisionExit(const Collision& c) {
    ForEachEnabledScript(*this, [&](Script& s) { s.OnCollisionExit(c); });
}
void GameObject::SendTriggerEnter(Component& other) {
    // One script's hook may destroy the other component; the handle then tests false and the
    // remaining scripts are not called.
    Ref<Component> ref(other);
    ForEachEnabledScript(*this, [&](Script& s) {
        if (ref) s.OnTriggerEnter(*ref);
    });
}
void GameObject::SendTriggerStay(Component& other) {
    Ref<Component> ref(other);
    ForEachEnabledScript(*this, [&](Script& s) {
        if (ref) s.OnTriggerStay(*ref);
    });
}
void GameObject::SendTriggerExit(Component& other) {
    Ref<Component> ref(other);
    ForEachEnabledScript(*this, [&](Script& s) {
        if (ref) s.OnTriggerExit(*ref);
    });
}

} // namespace engine
