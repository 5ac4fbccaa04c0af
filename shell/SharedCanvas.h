#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/Texture.h"
#include "shell/MessageDialog.h"

#include <memory>
#include <string>
#include <string_view>

class FPSMonitor;

namespace Orvanta {

class PushToImageDialog;

// The overlay canvas of the first scene, kept across scene loads: the message dialog, the push-image
// dialog, the forced-update pop-up and the frame-rate counter. The first canvas keeps the role; a copy
// made when the first scene is loaded again removes itself.
class SharedCanvas final : public engine::Script {
public:
    // Store pages of the game, opened by the forced-update pop-up.
    static constexpr std::string_view kAndroidStorePage =
        "https://store.android.example/store/apps/details?id=com.orvanta.dunesprint";
    static constexpr std::string_view kIosStorePage = "https://store.ios.example/app/id1600000000";

    // The live canvas, or null.
    static SharedCanvas* Instance() { return _instance.Get(); }

    // ---- scene data
    engine::Ref<MessageDialog> _messageDialog;
    engine::Ref<PushToImageDialog> _pushToImageDialog;
    engine::Ref<::FPSMonitor> _fpsMonitor;
    engine::Ref<engine::GameObject> _forceToUpdatePopUp;
    engine::Ref<engine::GameObject> _cancelUpdateButton;
    bool showFPS = true;
    engine::Vector2 fpsOffset{10.0f, 10.0f};  // pixels
    int fpsFontSize = 24;
    // Screen height in pixels, for placing the counter (the window sets it).
    static inline float screenHeight = 1080.0f;

    void ShowMessageDialog(std::string title, std::string message, MessageDialog::Action onPositiveButtonClicked,
                           MessageDialog::Action onNegativeButtonClicked, std::string positiveButtonText,
                           std::string negativeButtonText);
    void ShowPushToImageDialog(std::shared_ptr<const ui::Texture> image, std::string url);
    void ShowForceUpdatePopUp(bool isCancelable);
    void OnUpdateButtonClicked();
    // Tells the frame-rate watcher a scene load starts (true) or is over (false).
    void SetSceneLoading(bool loading);

    bool FPSWarningShown() const { return _fpsWarningShown; }
    void SetFPSWarningShown(bool shown) { _fpsWarningShown = shown; }
    bool IsPushToImageOpened() const { return _isPushToImageOpened; }
    void SetIsPushToImageOpened(bool opened) { _isPushToImageOpened = opened; }

    // The smoothed frame time of the counter, seconds.
    float deltaTime() const { return _deltaTime; }

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnGui() override;
    void OnDestroyed() override;

private:
    static inline engine::Ref<SharedCanvas> _instance;
    bool _fpsWarningShown = false;
    bool _isPushToImageOpened = false;
    float _deltaTime = 0.0f;
};

} // namespace Orvanta
