/*
 * Keeps one overlay canvas alive across scene loads and passes requests from other code on to its
 * dialogs, update pop-up and frame-rate watcher. Creation claims the static reference that
 * Instance() reads, and destruction gives it up. Every frame feeds a smoothed frame time, which
 * the GUI pass turns into a coloured counter. The scene references may be empty, so they are
 * checked before use.
 */
#include "shell/SharedCanvas.h"

#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/GuiLabel.h"
#include "shell/AdsManager.h"
#include "shell/FPSMonitor.h"
#include "shell/FirebaseManager.h"
#include "shell/PushToImageDialog.h"

#include <cmath>
#include <string>

namespace Orvanta {
namespace {

void LogEvent(std::string_view event, std::string_view parameter, std::string_view value) {
    if (FirebaseManager::Instance) FirebaseManager::Instance->LogEvent(event, parameter, value);
}

} // namespace

void SharedCanvas::OnCreated() {
    if (SharedCanvas* live = _instance.Get(); live && live != this) {
        // The first canvas keeps its role (a reload of the first scene makes another).
        engine::Engine::Destroy(&gameObject());
        return;
    }
    _instance = this;
    // Keeps the whole hierarchy from the root, as the canvas may sit below a parent.
    engine::Engine::KeepAcrossLoads(transform().root().gameObject());
}

void SharedCanvas::OnDestroyed() {
    // A duplicate turned away by OnCreated must not clear the first canvas's registration.
    if (_instance.Get() == this) _instance.Reset();
}

void SharedCanvas::ShowMessageDialog(std::string title, std::string message, MessageDialog::Action onPositiveButtonClicked,
                                     MessageDialog::Action onNegativeButtonClicked, std::string positiveButtonText,
                                     std::string negativeButtonText) {
    if (!_messageDialog) return;
    _messageDialog->gameObject().SetActive(true);
    _messageDialog->Show(std::move(title), std::move(message), std::move(onPositiveButtonClicked),
                         std::move(onNegativeButtonClicked), std::move(positiveButtonText),
                         std::move(negativeButtonText));
}

void SharedCanvas::ShowPushToImageDialog(std::shared_ptr<const ui::Texture> image, std::string url) {
    // Without a dialog nothing else happens either: the banner stays and the opened flag is not
    // set.
    if (!_pushToImageDialog) return;
    _pushToImageDialog->SetPreviewImage(std::move(image));
    _pushToImageDialog->SetUrl(std::move(url));
    _pushToImageDialog->gameObject().SetActive(true);
    AdsManager::Instance().HideBanner();
    _isPushToImageOpened = true;
}

void SharedCanvas::ShowForceUpdatePopUp(bool isCancelable) {
    if (_forceToUpdatePopUp) _forceToUpdatePopUp->SetActive(true);
    // The button's active state doubles as the record of whether the pop-up may be dismissed;
    // OnUpdateButtonClicked reads it back.
    if (_cancelUpdateButton) _cancelUpdateButton->SetActive(isCancelable);
    LogEvent("ForceUpdate", "Action", "Shown");
}

void SharedCanvas::OnUpdateButtonClicked() {
    const bool android = device::Application::platform() == device::RuntimePlatform::Android;
    device::Application::OpenURL(android ? kAndroidStorePage : kIosStorePage);
    LogEvent("ForceUpdate", "Action", android ? "Android_Update" : "iOS_Update");
    // Only a cancellable pop-up goes away; a forced one stays for the rest of the run.
    if (_cancelUpdateButton && _cancelUpdateButton->activeSelf() && _forceToUpdatePopUp)
        _forceToUpdatePopUp->SetActive(false);
}

void SharedCanvas::SetSceneLoading(bool loading) {
    if (_fpsMonitor) _fpsMonitor->SetSceneLoading(loading);
}

void SharedCanvas::OnFrame() {
    if (!showFPS) return;
    // Moves the average a tenth of the way to the newest frame time. From 0, a steady 0.02 s gives
    // 0.002, then 0.0038, so the rate starts high and settles towards 50. Unscaled time keeps it
    // independent of slowed or paused game time.
    _deltaTime += (engine::Time::unscaledDeltaTime() - _deltaTime) * 0.1f;
}

void SharedCanvas::OnGui() {
    // Before the first measured frame there is no rate to show (1 / 0).
    if (!showFPS || !(_deltaTime > 0.0f)) return;
    const float rate = 1.0f / _deltaTime;
    // Green from 30, orange from 20 up to 30, red below: a smoothed 0.04 s is 25 FPS, so orange.
    engine::Color colour = rate >= 30.0f   ? engine::Color(0.0f, 1.0f, 0.0f, 1.0f)
                           : rate >= 20.0f ? engine::Color(1.0f, 0.65f, 0.0f, 1.0f)
                                           : engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    // With a height of 1080 and an offset of 10, y is 1030 and the 40-pixel box ends at 1070.
    ui::GuiLabel::Rect rect{fpsOffset.x, screenHeight - 40.0f - fpsOffset.y, 100.0f, 40.0f};
    ui::GuiLabel::Draw(rect, text::WholeNumber(rate) + " FPS", fpsFontSize, colour);
}

} // namespace Orvanta
