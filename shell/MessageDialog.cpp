/*
 * Show fills in the texts and buttons and activates the object; OnEnabled then grows it from
 * nothing, and CloseDialog shrinks it and deactivates it when the tween completes. _closing is
 * true from the start of that shrinking until it completes, is cancelled by Show or the object is
 * disabled, and it blocks action presses and repeated closes meanwhile.
 */
#include "shell/MessageDialog.h"

#include "platform/engine/Transform.h"
#include "platform/text/Shaping.h"
#include "platform/tween/Tweens.h"

#include <utility>

namespace Orvanta {

void MessageDialog::OnEnabled() {
    _closing = false;
    transform().SetLocalScale(engine::Vector3::zero());
    _openTween = tween::Tweens::Scale(transform(), 1.0f, animationDuration).SetEase(tween::Ease::OutBack);
    if (_closeButton) _closeButton->onClick.AddListener([this] { CloseDialog(); });
}

void MessageDialog::OnDisabled() {
    // OnEnabled adds a listener each time; without this they would pile up with every reopening.
    if (_closeButton) _closeButton->onClick.RemoveAllListeners();
    _openTween.Kill();
    _closeTween.Kill();
    _closing = false;
}

void MessageDialog::Wire(const engine::Ref<ui::Button>& button, const engine::Ref<ui::Text>& label, Action action,
                         std::string text) {
    if (!button) return;
    if (!action) {
        button->gameObject().SetActive(false);
        return;
    }
    button->gameObject().SetActive(true);
    if (label) label->SetText(text::Shape(text));
    // Drops the action of the previous Show, which a press would otherwise run as well.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this, action = std::move(action)] {
        if (_closing) return;  // a second press while closing
        // Runs before the close, so the action is called while the dialog is still open.
        action(gameObject());
        CloseDialog();
    });
}

void MessageDialog::Show(std::string title, std::string content, Action positiveButtonAction,
                         Action negativeButtonAction, std::string positiveButtonText, std::string negativeButtonText) {
    // The labels are right-to-left capable: Arabic is shaped for the renderer, Latin comes back as given.
    if (_titleText) _titleText->SetText(text::Shape(title));
    if (_contentText) _contentText->SetText(text::Shape(content));
    Wire(_positiveButton, _positiveButtonText, std::move(positiveButtonAction), std::move(positiveButtonText));
    Wire(_negativeButton, _negativeButtonText, std::move(negativeButtonAction), std::move(negativeButtonText));
    if (_closing) {
        // Shown again while closing: the new message must not be hidden by the old close.
        _closeTween.Kill();
        _closing = false;
        // The object is still active, so OnEnabled will not start this tween.
        _openTween = tween::Tweens::Scale(transform(), 1.0f, animationDuration).SetEase(tween::Ease::OutBack);
    }
    gameObject().SetActive(true);
}

void MessageDialog::CloseDialog() {
    if (_closing || !gameObject().activeInHierarchy()) return;
    _closing = true;
    // Both tweens drive the same scale, so the opening one must stop first.
    _openTween.Kill();
    _closeTween = tween::Tweens::Scale(transform(), 0.0f, animationDuration)
                      .SetEase(tween::Ease::InBack)
                      .OnComplete([this] {
                          _closing = false;
                          gameObject().SetActive(false);
                      });
}

} // namespace Orvanta
