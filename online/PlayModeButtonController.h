/*
 * Ties a play mode to a button and its two sprites; the selected state changes only through
 * EnableOrDisableSelection.
 */
#pragma once
#include "online/PlayModeType.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <string>

namespace ui {
class Button;
class Image;
}

// One mode button of the play-mode screen: a radio choice that shows itself selected or not.
class PlayModeButtonController final : public engine::Script {
public:
    PlayModeType _modeType = PlayModeType::QuickPlay;
    std::string _selectedSprite = "ModeSelected";
    std::string _notSelectedSprite = "ModeNotSelected";
    // Raised on a click, and once at start by a quick play button, so a listener has to be added
    // before OnStarted to hear that first one.
    engine::Event<PlayModeButtonController&> OnButtonClickdEvent;

    PlayModeType ModeType() const { return _modeType; }
    void EnableOrDisableSelection(bool enabled);
    bool selected() const { return _selected; }

protected:
    void OnCreated() override;
    void OnStarted() override;

private:
    engine::Ref<ui::Image> _buttonImage;
    engine::Ref<ui::Button> _button;
    bool _selected = false;
};
