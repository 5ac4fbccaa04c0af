/*
 * Enabling shows the current pause state without notifying, so opening the menu does not itself
 * change the sound.
 */
#include "vehicle/VHX_UI_SetAudio.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/GameObject.h"

void VHX_UI_SetAudio::OnEnabled() {
    if (!dropdown) dropdown = GetComponent<ui::Dropdown>();
    if (ui::Dropdown* d = dropdown.Get()) d->SetValueWithoutNotify(audio::AudioListener::pause() ? 1 : 0);
}

void VHX_UI_SetAudio::SetAudio(const ui::Dropdown& d) { audio::AudioListener::SetPause(d.value() == 1); }
