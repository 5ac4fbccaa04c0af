/*
 * Decides whether an object is drawn by walking from it up to the root.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"

namespace ui {

bool Canvas::IsDrawnOnCanvas(const engine::GameObject& object) {
    bool onCanvas = false;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        for (const Canvas* canvas : t->gameObject().GetComponents<Canvas>()) {
            // One disabled canvas anywhere above settles it, even after an enabled one was found.
            if (!canvas->enabled()) return false;
            onCanvas = true;
        }
    }
    return onCanvas;
}

} // namespace ui
