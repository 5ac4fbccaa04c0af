#include "shell/TransformExtensions.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace Orvanta {

void TransformExtensions::ForEachChildRecursive(engine::Transform* parent,
                                                const std::function<void(engine::Transform&)>& action) {
    if (parent == nullptr) {
        engine::Log::Warning("Parent transform is null.");
        return;
    }
    // By index on the live list: the action may reparent or add children without leaving a stale pointer.
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (action) action(*child);
        ForEachChildRecursive(child, action);
    }
}

} // namespace Orvanta
