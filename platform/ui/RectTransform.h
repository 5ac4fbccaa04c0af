#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace ui {

// Layout data of a widget, kept beside the object's Transform. Units are canvas pixels; anchors and
// pivot are fractions of the parent's rectangle. No layout is computed headless.
class RectTransform final : public engine::Component {
public:
    engine::Vector2 anchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(engine::Vector2 p) { _anchoredPosition = p; }
    engine::Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(engine::Vector2 s) { _sizeDelta = s; }
    engine::Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(engine::Vector2 a) { _anchorMin = a; }
    engine::Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(engine::Vector2 a) { _anchorMax = a; }
    engine::Vector2 pivot() const { return _pivot; }
    void SetPivot(engine::Vector2 p) { _pivot = p; }

private:
    engine::Vector2 _anchoredPosition;
    engine::Vector2 _sizeDelta{100.0f, 100.0f};
    engine::Vector2 _anchorMin{0.5f, 0.5f};
    engine::Vector2 _anchorMax{0.5f, 0.5f};
    engine::Vector2 _pivot{0.5f, 0.5f};
};

} // namespace ui
