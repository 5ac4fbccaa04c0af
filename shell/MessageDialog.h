#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <functional>
#include <string>

namespace Orvanta {

// The general message dialog of the overlay canvas: a title, a text, up to two action buttons and a close
// button. It scales in when shown and out when closed (scaled game time). Once closing has begun, further
// presses are ignored, so a double press acts once; a Show while closing brings it back.
class MessageDialog final : public engine::Script {
public:
    // Called with the dialog's object when its button is pressed.
    using Action = std::function<void(engine::GameObject& dialog)>;

    // ---- scene data
    engine::Ref<ui::Button> _closeButton;
    engine::Ref<ui::Button> _positiveButton;
    engine::Ref<ui::Button> _negativeButton;
    engine::Ref<ui::Text> _titleText;
    engine::Ref<ui::Text> _contentText;
    engine::Ref<ui::Text> _positiveButtonText;
    engine::Ref<ui::Text> _negativeButtonText;
    float animationDuration = 0.3f;  // seconds

    // A button whose action is absent is hidden.
    void Show(std::string title, std::string content, Action positiveButtonAction, Action negativeButtonAction,
              std::string positiveButtonText, std::string negativeButtonText);
    void CloseDialog();

    bool IsClosing() const { return _closing; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Wire(const engine::Ref<ui::Button>& button, const engine::Ref<ui::Text>& label, Action action,
              std::string text);

    tween::Tween _openTween;
    tween::Tween _closeTween;
    bool _closing = false;
};

} // namespace Orvanta
