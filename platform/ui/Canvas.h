#pragma once
#include "platform/engine/Behaviour.h"

namespace engine {
class GameObject;
}

namespace ui {

// The root of a drawn UI tree. A disabled canvas draws nothing and takes no pointer.
class Canvas final : public engine::Behaviour {
public:
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // True when the object is on a canvas (its own or a parent's) and every canvas above it is enabled.
    static bool IsDrawnOnCanvas(const engine::GameObject& object);

private:
    int _sortingOrder = 0;
};

} // namespace ui
