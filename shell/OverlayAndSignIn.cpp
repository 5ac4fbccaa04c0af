/*
 * Builds the overlay in code: a canvas holding the frame-rate monitor, message dialog, picture
 * dialog and update pop-up, then the SharedCanvas script that receives pointers to them.
 * AddOverlayAndSignIn adds the AuthManager object beside it, while AddUpscalerSwitch equips a
 * camera separately. The dialogs and the pop-up start inactive. Button handlers made here hold a
 * Ref and test it, so a press after the target is gone does nothing.
 */
#include "shell/OverlayAndSignIn.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/services/Upscaler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/AuthManager.h"
#include "shell/FPSMonitor.h"
#include "shell/MessageDialog.h"
#include "shell/PushToImageDialog.h"
#include "shell/SGSR2_Controller.h"
#include "shell/SharedCanvas.h"

#include <string>

namespace Orvanta {
namespace {

using engine::GameObject;

ui::Text& AddText(GameObject& parent, const std::string& name, std::string text = {}) {
    auto& object = GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    return object.AddComponent<ui::Text>(std::move(text));
}

// A button with its label as the child "Text".
ui::Button& AddButton(GameObject& parent, const std::string& name, std::string label, ui::Text** labelOut = nullptr) {
    auto& object = GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    auto& button = object.AddComponent<ui::Button>();
    auto& text = AddText(object, "Text", std::move(label));
    // Only callers that change the label later need to ask for it.
    if (labelOut) *labelOut = &text;
    return button;
}

MessageDialog& AddMessageDialog(GameObject& canvas) {
    auto& object = GameObject::Create("MessageDialog", &canvas.transform());
    // Switched off before the script is added: MessageDialog::OnEnabled reads _closeButton, which
    // is set further down.
    object.SetActive(false);
    object.AddComponent<ui::RectTransform>();
    auto& dialog = object.AddComponent<MessageDialog>();
    dialog._titleText = &AddText(object, "Title");
    dialog._contentText = &AddText(object, "Content");
    // No listener here, because MessageDialog attaches its own whenever it is enabled.
    dialog._closeButton = &AddButton(object, "Close", "X");
    ui::Text* label = nullptr;
    dialog._positiveButton = &AddButton(object, "Positive", "", &label);
    // The next AddButton call overwrites label, so it must be stored in the dialog before that.
    dialog._positiveButtonText = label;
    dialog._negativeButton = &AddButton(object, "Negative", "", &label);
    dialog._negativeButtonText = label;
    return dialog;
}

PushToImageDialog& AddPushToImageDialog(GameObject& canvas) {
    auto& object = GameObject::Create("PushToImageDialog", &canvas.transform());
    object.SetActive(false);
    object.AddComponent<ui::RectTransform>();
    auto& dialog = object.AddComponent<PushToImageDialog>();
    auto& preview = GameObject::Create("Preview", &object.transform());
    preview.AddComponent<ui::RectTransform>();
    dialog.previewImage = &preview.AddComponent<ui::RawImage>();
    // The picture is the button that follows the link.
    engine::Ref<PushToImageDialog> ref = &dialog;
    preview.AddComponent<ui::Button>().onClick.AddListener([ref] {
        if (ref) ref->OpenLink();
    });
    engine::Ref<GameObject> self = &object;
    // Unlike the message dialog's, this close button gets its handler here and hides the object at
    // once.
    AddButton(object, "Close", "X").onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
    return dialog;
}

} // namespace

SharedCanvas& AddOverlayCanvas() {
    auto& root = GameObject::Create("SharedCanvas");
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Canvas>().SetSortingOrder(100);  // above every scene's own canvases

    auto& monitorObject = GameObject::Create("FPSMonitor", &root.transform());
    auto& monitor = monitorObject.AddComponent<FPSMonitor>();
    auto& dialog = AddMessageDialog(root);
    auto& imageDialog = AddPushToImageDialog(root);

    auto& popUp = GameObject::Create("ForceUpdatePopUp", &root.transform());
    popUp.SetActive(false);
    popUp.AddComponent<ui::RectTransform>();
    AddText(popUp, "Message", "A new version of the game is available.");
    auto& update = AddButton(popUp, "Update", "Update");
    auto& cancel = AddButton(popUp, "Cancel", "Later");
    engine::Ref<GameObject> popUpRef = &popUp;
    // Cancelling only hides the pop-up, so it can be shown again.
    cancel.onClick.AddListener([popUpRef] {
        if (popUpRef) popUpRef->SetActive(false);
    });

    // Added once the parts it points to exist; the update button is wired after it, since that
    // handler calls into this script.
    auto& canvas = root.AddComponent<SharedCanvas>();
    canvas._messageDialog = &dialog;
    canvas._pushToImageDialog = &imageDialog;
    canvas._fpsMonitor = &monitor;
    canvas._forceToUpdatePopUp = &popUp;
    canvas._cancelUpdateButton = &cancel.gameObject();
    engine::Ref<SharedCanvas> canvasRef = &canvas;
    update.onClick.AddListener([canvasRef] {
        if (canvasRef) canvasRef->OnUpdateButtonClicked();
    });
    return canvas;
}

SharedCanvas& AddOverlayAndSignIn(engine::Scene&) {
    SharedCanvas& canvas = AddOverlayCanvas();
    // A root object of its own, not a child of the canvas, so hiding the canvas leaves it active.
    GameObject::Create("AuthManager").AddComponent<AuthManager>();
    return canvas;
}

void AddUpscalerSwitch(engine::GameObject& camera) {
    // An Upscaler already on the camera is reused, but a controller is added on every call, so
    // call this once per camera.
    if (!camera.GetComponent<services::Upscaler>()) camera.AddComponent<services::Upscaler>();
    camera.AddComponent<SGSR2_Controller>();
}

} // namespace Orvanta
