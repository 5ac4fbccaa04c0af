#pragma once
#include <functional>

namespace engine {
class Transform;
}

namespace Orvanta {

class TransformExtensions {
public:
    TransformExtensions() = delete;

    // Depth first: for each child in order, the action on the child, then on its own descendants.
    // A null parent logs a warning and visits nothing.
    static void ForEachChildRecursive(engine::Transform* parent, const std::function<void(engine::Transform&)>& action);
};

} // namespace Orvanta
