#pragma once
#include "platform/engine/Object.h"

#include <memory>
#include <type_traits>

namespace engine {

// A weak handle to a scene object or component. Tests false once the target is destroyed, so a
// stored reference can never dangle.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) _anchor = static_cast<const Object*>(target)->Anchor();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (!_anchor || !_anchor->target) return nullptr;
        return static_cast<T*>(_anchor->target);
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { _anchor.reset(); }

    template <typename U>
    bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<ObjectAnchor> _anchor;
};

} // namespace engine
