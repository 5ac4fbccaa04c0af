#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace carkit {

// How the package finds a car's parts: the first T on a direct child of `parent`, in child order.
// The parent itself and deeper descendants are not searched, so a part sits on a direct child of
// the car root (or of the add-ons holder). The child count is read again before every step, so a
// child removed while searching ends the search instead of reading past the list.
struct TryGetComponentInChildren {
    template <typename T>
    static T* Get(const engine::Transform& parent) {
        for (int i = 0; i < parent.childCount(); ++i) {
            if (T* found = parent.GetChild(i)->gameObject().template GetComponent<T>()) return found;
        }
        return nullptr;
    }
};

} // namespace carkit
