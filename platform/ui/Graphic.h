#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace ui {

// Base of everything drawn on a canvas (texts, images). Its alpha is the colour's a.
class Graphic : public engine::Behaviour {
public:
    engine::Color color() const { return _color; }
    void SetColor(engine::Color color) { _color = color; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    // Whether a pointer over this graphic hits its object.
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

protected:
    Graphic() = default;

private:
    engine::Color _color = engine::Color::white();
    bool _raycastTarget = true;
};

} // namespace ui
