/*
 * Turns a click into an event that carries the controller itself, and swaps the sprite when told
 * to; a click alone does not change the selection.
 */
#include "online/PlayModeButtonController.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

void PlayModeButtonController::OnCreated() {
    _buttonImage = gameObject().GetComponent<ui::Image>();
    _button = gameObject().GetComponent<ui::Button>();
}

void PlayModeButtonController::OnStarted() {
    // The listener holds a Ref and not a bare this, so a click after the controller is gone does
    // nothing.
    if (ui::Button* button = _button.Get())
        button->onClick.AddListener([self = engine::Ref<PlayModeButtonController>(this)] {
            if (PlayModeButtonController* live = self.Get()) live->OnButtonClickdEvent.Raise(*live);
        });
    // Quick play shows as chosen the first time the screen is up.
    if (_modeType == PlayModeType::QuickPlay) OnButtonClickdEvent.Raise(*this);
}

void PlayModeButtonController::EnableOrDisableSelection(bool enabled) {
    _selected = enabled;
    if (ui::Image* image = _buttonImage.Get()) image->SetSprite(enabled ? _selectedSprite : _notSelectedSprite);
}
