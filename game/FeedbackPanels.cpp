/*
 * Builds the report forms and the rating panel in code, and the menu buttons that open them. The
 * panels live on the overlay canvas and the buttons on another parent, so the two sides meet only
 * through the panels' object names, looked up at each click. Each panel is switched off as soon as
 * its object exists and stays so while it is filled, so its controller has its fields before the
 * panel is first shown. Click handlers hold weak references and do nothing once their target is
 * gone.
 */
#include "game/FeedbackPanels.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/text/Shaping.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/ConfigFileLoader.h"
#include "shell/PushToFeedbackHandler.h"
#include "shell/RateGamePanelController.h"
#include "shell/SendProblemPanel.h"
#include "shell/SendSuggestionPanel.h"
#include "shell/ShareHandler.h"
#include "shell/SharedCanvas.h"

#include <string>

namespace game {
namespace {

using engine::GameObject;

GameObject& AddChild(GameObject& parent, const std::string& name) {
    auto& object = GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    return object;
}

// The label is used as given, so a caller with Arabic text passes it through text::Shape first.
// The text is a child object named "Text", which is how the rating panel's submit label is found
// later.
ui::Button& AddButton(GameObject& parent, const std::string& name, std::string label) {
    auto& object = AddChild(parent, name);
    auto& button = object.AddComponent<ui::Button>();
    AddChild(object, "Text").AddComponent<ui::Text>(std::move(label));
    return button;
}

// Closing only hides the panel, so it can be opened again by name.
void AddCloseButton(GameObject& panel) {
    engine::Ref<GameObject> self = &panel;
    AddButton(panel, "Close", "X").onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
}

// Shared by both forms, which differ only in controller type, name and title. `Panel` needs
// m_TextField, submtButton and SendFeedback. The title comes in unshaped, unlike a label for
// AddButton, because it is shaped here.
template <class Panel>
Panel& BuildReportPanel(GameObject& parent, const std::string& name, std::string title) {
    auto& object = AddChild(parent, name);
    object.SetActive(false);
    AddChild(object, "Title").AddComponent<ui::Text>(text::Shape(title));
    auto& field = AddChild(object, "Message").AddComponent<ui::InputField>();
    field.SetCharacterLimit(1000);
    auto& send = AddButton(object, "Send", text::Shape("ارسال"));
    AddCloseButton(object);
    auto& panel = object.AddComponent<Panel>();
    panel.m_TextField = &field;
    panel.submtButton = &send;
    engine::Ref<Panel> ref = &panel;
    send.onClick.AddListener([ref] {
        if (ref) ref->SendFeedback();
    });
    return panel;
}

// Opens one of the overlay's panels by name; the overlay outlives the menu, so it is looked up on the click.
void OpenOverlayPanel(const std::string& name) {
    Orvanta::SharedCanvas* overlay = Orvanta::SharedCanvas::Instance();
    // The name has to match the one its builder gave the object. A missing overlay and a missing
    // panel both end in the warning below.
    engine::Transform* panel = overlay ? overlay->transform().Find(name) : nullptr;
    if (!panel) {
        engine::Log::Warning("No " + name + " on the overlay canvas.");
        return;
    }
    panel->gameObject().SetActive(true);
}

} // namespace

Orvanta::SendProblemPanel& BuildSendProblemPanel(GameObject& parent) {
    return BuildReportPanel<Orvanta::SendProblemPanel>(parent, "SendProblemPanel", "ارسال مشكلة");
}

Orvanta::SendSuggestionPanel& BuildSendSuggestionPanel(GameObject& parent) {
    return BuildReportPanel<Orvanta::SendSuggestionPanel>(parent, "SendSuggestionPanel", "ارسال اقتراح");
}

Orvanta::RateGamePanelController& BuildRateGamePanel(GameObject& parent, GameObject& problemPanel) {
    auto& object = AddChild(parent, "RateGamePanel");
    object.SetActive(false);
    auto& emoji = AddChild(object, "Emoji").AddComponent<ui::Image>();
    auto& stars = AddChild(object, "Stars");
    // The label starts empty, and the controller is handed the text component below so that it can
    // fill it.
    auto& submit = AddButton(object, "Submit", "");
    AddCloseButton(object);

    auto& panel = object.AddComponent<Orvanta::RateGamePanelController>();
    panel._emojiImage = &emoji;
    // Six sprites, for ratings 0 to 5, so the index is the rating itself.
    for (int i = 0; i <= 5; ++i) panel._emojiSprites.push_back("Rate/Emoji " + std::to_string(i));
    panel._filledStarSprite = "Rate/Star Filled";
    panel._emptyStarSprite = "Rate/Star Empty";
    for (int i = 1; i <= 5; ++i) {
        // Stars are named from 1 but stored from 0: "Star 1" is entry 0 of the image list.
        auto& star = AddChild(stars, "Star " + std::to_string(i));
        star.AddComponent<ui::Button>();
        panel._starsRateButtonImages.emplace_back(&star.AddComponent<ui::Image>());
    }
    panel._submitButton = &submit;
    // The panel is already inactive here, so the search has to include inactive objects to find
    // the label.
    panel._submitButtonText = submit.gameObject().GetComponentInChildren<ui::Text>(/*includeInactive=*/true);
    panel._sendProblemPanel = &problemPanel;
    return panel;
}

void AddShellPanels(Orvanta::SharedCanvas& canvas) {
    // A reloaded first scene makes a copy of the overlay that removes itself; it gets none of these.
    if (Orvanta::SharedCanvas* live = Orvanta::SharedCanvas::Instance(); live && live != &canvas) return;
    GameObject& root = canvas.gameObject();
    // The problem form is built first because the rating panel and the push handler below both
    // refer to it.
    auto& problem = BuildSendProblemPanel(root);
    BuildSendSuggestionPanel(root);
    BuildRateGamePanel(root, problem.gameObject());
    root.AddComponent<Orvanta::PushToFeedbackHandler>().FeedbackForm = &problem.gameObject();
    AddChild(root, "ConfigFileLoader").AddComponent<Orvanta::ConfigFileLoader>();
}

void AddFeedbackButtons(GameObject& parent) {
    GameObject& row = AddChild(parent, "Feedback");
    AddButton(row, "RateButton", text::Shape("قيّم اللعبة")).onClick.AddListener([] { OpenOverlayPanel("RateGamePanel"); });
    AddButton(row, "ProblemButton", text::Shape("ارسال مشكلة")).onClick.AddListener([] {
        OpenOverlayPanel("SendProblemPanel");
    });
    AddButton(row, "SuggestionButton", text::Shape("ارسال اقتراح")).onClick.AddListener([] {
        OpenOverlayPanel("SendSuggestionPanel");
    });
    auto& share = AddButton(row, "ShareButton", text::Shape("شارك"));
    // The handler sits on the button's own object, so the two go together.
    engine::Ref<Orvanta::ShareHandler> handler = &share.gameObject().AddComponent<Orvanta::ShareHandler>();
    share.onClick.AddListener([handler] {
        if (handler) handler->Share();
    });
}

} // namespace game
