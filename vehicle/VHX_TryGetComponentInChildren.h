#pragma once
#include "platform/carkit/TryGetComponentInChildren.h"

// The first T on a direct child of `parent`, in child order; null when none. The parent itself and
// deeper descendants are not searched.
struct VHX_TryGetComponentInChildren {
    template <typename T>
    static T* Get(const engine::Transform& parent) {
        return carkit::TryGetComponentInChildren::Get<T>(parent);
    }
};
