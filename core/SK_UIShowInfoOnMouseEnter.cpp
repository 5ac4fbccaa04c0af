/*
 * Shows the pop-up on pointer enter, hides it on exit and moves it with the pointer while it is
 * active. It starts hidden, and without a pop-up the component switches itself off.
 */
#include "core/SK_UIShowInfoOnMouseEnter.h"

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"

void SK_UIShowInfoOnMouseEnter::OnCreated() {
    if (info) return;
    engine::Log::Error("Info is not selected on " + gameObject().name() + ", disabling it.");
    SetEnabled(false);
}

void SK_UIShowInfoOnMouseEnter::OnStarted() {
    if (info) info->SetActive(false);
}

void SK_UIShowInfoOnMouseEnter::OnPointerEnter(const ui::PointerEventData&) {
    if (info) info->SetActive(true);
}

void SK_UIShowInfoOnMouseEnter::OnPointerExit(const ui::PointerEventData&) {
    if (info) info->SetActive(false);
}

void SK_UIShowInfoOnMouseEnter::OnFrame() {
    engine::GameObject* popup = info.Get();
    if (!popup || !popup->activeSelf()) return;
    const engine::Vector2 pointer = input::Input::mousePosition();
    // Beside the pointer on the side where the pop-up still fits on the screen.
    float x = pointer.x + offsetX;
    // On a screen 1920 wide with offset 135, a pointer at 1800 gives 1935, past the edge, so x
    // becomes 1665.
    if (x > ui::Screen::width() || x < 0.0f) x = pointer.x - offsetX;
    popup->transform().SetPosition({x, pointer.y + offsetY, 0.0f});
}
