/*
 * Polls the named input button every frame and raises the click event of the button on the same
 * object, switching itself off when there is no such button.
 */
#include "core/SK_UIKeyEnter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

void SK_UIKeyEnter::OnStarted() { button = GetComponent<ui::Button>(); }

void SK_UIKeyEnter::OnFrame() {
    if (!button) button = GetComponent<ui::Button>();
    if (!button) {
        engine::Log::Error("Button not found on this " + gameObject().name() + ". Disabling it.");
        SetEnabled(false);
        return;
    }
    if (!inputName.empty() && input::Input::GetButtonDown(inputName)) button->onClick.Invoke();
}
