/*
 * Builds a complete overlay canvas in code for the shell tests, with its dialogs, update popup and
 * frame-rate watcher wired together. Build suspends activation, creates the objects, assigns the
 * references between components and then resumes, so no component becomes active half wired. The
 * returned struct gives tests direct access to the parts.
 */
#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "shell/FPSMonitor.h"
#include "shell/FirebaseManager.h"
#include "shell/MessageDialog.h"
#include "shell/PushToImageDialog.h"
#include "shell/SharedCanvas.h"

#include <string>

namespace shell_tests {

// A button with a text label below it, under `parent`.
inline ui::Button& MakeButton(engine::GameObject& parent, const std::string& name, ui::Text** label = nullptr) {
    auto& object = engine::GameObject::Create(name, &parent.transform());
    auto& button = object.AddComponent<ui::Button>();
    // The label sits on a child object, so it is shown and hidden together with the button.
    auto& text = engine::GameObject::Create("Text", &object.transform()).AddComponent<ui::Text>();
    if (label) *label = &text;
    return button;
}

// The overlay canvas as the first scene builds it, with its dialogs (inactive) and the frame-rate watcher.
struct OverlayCanvas {
    // These pointers own nothing. The objects belong to the engine, and the struct must not be
    // used after that engine is gone.
    engine::GameObject* root = nullptr;
    Orvanta::SharedCanvas* canvas = nullptr;
    Orvanta::MessageDialog* dialog = nullptr;
    Orvanta::PushToImageDialog* imageDialog = nullptr;
    FPSMonitor* monitor = nullptr;
    engine::GameObject* updatePopUp = nullptr;
    engine::GameObject* cancelUpdate = nullptr;
    ui::Button* updateButton = nullptr;
    ui::Button* closeButton = nullptr;
    ui::Button* positiveButton = nullptr;
    ui::Button* negativeButton = nullptr;
    ui::Text* positiveLabel = nullptr;
    ui::Text* negativeLabel = nullptr;
    ui::Text* title = nullptr;
    ui::Text* content = nullptr;

    static OverlayCanvas Build(const std::string& name = "SharedCanvas") {
        OverlayCanvas o;
        auto& e = engine::Engine::Get();
        // An engine must already exist. From here until ResumeActivation, added components wait,
        // which leaves time to set the fields they rely on.
        e.SuspendActivation();
        o.root = &engine::GameObject::Create(name);
        o.root->AddComponent<ui::Canvas>();
        o.monitor = &o.root->AddComponent<FPSMonitor>();

        auto& dialogObject = engine::GameObject::Create("MessageDialog", &o.root->transform());
        // Switched off itself, so the dialog stays hidden when activation resumes and first
        // appears through Show.
        dialogObject.SetActive(false);
        o.title = &engine::GameObject::Create("Title", &dialogObject.transform()).AddComponent<ui::Text>();
        o.content = &engine::GameObject::Create("Content", &dialogObject.transform()).AddComponent<ui::Text>();
        o.closeButton = &MakeButton(dialogObject, "Close");
        // MakeButton also fills in the label pointer, which the dialog needs below to set the
        // button's text.
        o.positiveButton = &MakeButton(dialogObject, "Positive", &o.positiveLabel);
        o.negativeButton = &MakeButton(dialogObject, "Negative", &o.negativeLabel);
        o.dialog = &dialogObject.AddComponent<Orvanta::MessageDialog>();
        o.dialog->_closeButton = o.closeButton;
        o.dialog->_positiveButton = o.positiveButton;
        o.dialog->_negativeButton = o.negativeButton;
        o.dialog->_titleText = o.title;
        o.dialog->_contentText = o.content;
        o.dialog->_positiveButtonText = o.positiveLabel;
        o.dialog->_negativeButtonText = o.negativeLabel;

        auto& imageObject = engine::GameObject::Create("PushToImageDialog", &o.root->transform());
        imageObject.SetActive(false);
        o.imageDialog = &imageObject.AddComponent<Orvanta::PushToImageDialog>();
        o.imageDialog->previewImage =
            &engine::GameObject::Create("Preview", &imageObject.transform()).AddComponent<ui::RawImage>();

        o.updatePopUp = &engine::GameObject::Create("ForceUpdate", &o.root->transform());
        o.updatePopUp->SetActive(false);
        o.updateButton = &MakeButton(*o.updatePopUp, "Update");
        // Keeps the object and not the button, because the canvas shows or hides it as a whole.
        o.cancelUpdate = &MakeButton(*o.updatePopUp, "Cancel").gameObject();

        // Added after its children, so every reference it takes already exists.
        o.canvas = &o.root->AddComponent<Orvanta::SharedCanvas>();
        o.canvas->_messageDialog = o.dialog;
        o.canvas->_pushToImageDialog = o.imageDialog;
        o.canvas->_fpsMonitor = o.monitor;
        o.canvas->_forceToUpdatePopUp = o.updatePopUp;
        o.canvas->_cancelUpdateButton = o.cancelUpdate;
        // The listener captures a copy of this pointer. Capturing the local struct by reference
        // would leave it dangling once Build returns.
        Orvanta::SharedCanvas* canvas = o.canvas;
        o.updateButton->onClick.AddListener([canvas] { canvas->OnUpdateButtonClicked(); });
        // Must follow the last assignment above; anything set later could be missed by components
        // that read their fields on activation.
        e.ResumeActivation();
        // Copying the struct copies the pointers and not the objects.
        return o;
    }
};

// The analytics facade, so that events reach the recording client.
inline Orvanta::FirebaseManager& AddAnalytics() {
    return engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>();
}

} // namespace shell_tests
