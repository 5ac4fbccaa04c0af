#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace ui {

// A scroll list: a viewport over a content object whose children are the list's rows.
class ScrollRect final : public engine::Behaviour {
public:
    // The object that holds the rows; null when none is set (or it was destroyed).
    engine::Transform* content() const { return _content.Get(); }
    void SetContent(engine::Transform* content) { _content = content; }

    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool value) { _horizontal = value; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool value) { _vertical = value; }
    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const { return _verticalPosition; }
    void SetVerticalNormalizedPosition(float position);  // clamped to 0..1; NaN is ignored

private:
    engine::Ref<engine::Transform> _content;
    bool _horizontal = false;
    bool _vertical = true;
    float _verticalPosition = 1.0f;
};

} // namespace ui
