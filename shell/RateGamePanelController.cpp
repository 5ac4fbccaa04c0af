/*
 * Keeps one star count and redraws the whole panel from it: a tap changes the count, then the
 * stars, emoji, label and submit button follow. On submit the same count chooses between the
 * problem panel and a store page, and is then logged as an event if the facade exists.
 */
#include "shell/RateGamePanelController.h"

#include "platform/app/Application.h"
#include "platform/engine/Log.h"
#include "platform/text/Shaping.h"
#include "shell/FirebaseManager.h"
#include "shell/SharedCanvas.h"

namespace Orvanta {

void RateGamePanelController::OnStarted() {
    Refresh();
    DrawStars();
    // The listeners hold a Ref instead of a bare `this`, so a press after the panel is gone does
    // nothing.
    engine::Ref<RateGamePanelController> self(this);
    for (std::size_t i = 0; i < _starsRateButtonImages.size(); ++i) {
        const auto& image = _starsRateButtonImages[i];
        auto* button = image ? image->gameObject().GetComponent<ui::Button>() : nullptr;
        if (!button) continue;
        // Copied into the listener as a number, since `i` changes with each pass; index 0 stands
        // for star 1.
        const int stars = static_cast<int>(i) + 1;
        button->onClick.AddListener([self, stars] {
            if (self) self->OnStarButtonClick(stars);
        });
    }
    if (_submitButton) {
        _submitButton->onClick.AddListener([self] {
            if (self) self->OnSubmitButtonClick();
        });
    }
}

void RateGamePanelController::OnStarButtonClick(int starCount) {
    // A second tap on the same star clears the rating.
    _selectedStars = starCount == _selectedStars ? 0 : starCount;
    DrawStars();
    Refresh();
}

void RateGamePanelController::DrawStars() {
    for (std::size_t i = 0; i < _starsRateButtonImages.size(); ++i)
        if (const auto& image = _starsRateButtonImages[i])
            image->SetSprite(static_cast<int>(i) < _selectedStars ? _filledStarSprite : _emptyStarSprite);
}

// The count indexes the emoji list directly, so six sprites are required to cover 0 to 5. With 3
// stars the label offers the problem report, with 4 the rating; with 0 the button cannot be
// pressed.
void RateGamePanelController::Refresh() {
    if (_emojiImage && _emojiSprites.size() >= 6) _emojiImage->SetSprite(_emojiSprites[static_cast<std::size_t>(_selectedStars)]);
    if (_submitButtonText) _submitButtonText->SetText(text::Shape(_selectedStars < 4 ? kSendProblemLabel : kRateGameLabel));
    if (_submitButton) _submitButton->SetInteractable(_selectedStars > 0);
}

void RateGamePanelController::OnSubmitButtonClick() {
    const int stars = _selectedStars;
    if (stars < 4) {
        engine::Log::Info("Feedback submitted with " + std::to_string(stars) + " stars.");
        gameObject().SetActive(false);
        if (_sendProblemPanel) _sendProblemPanel->SetActive(true);
    } else if (device::Application::platform() == device::RuntimePlatform::Android) {
        device::Application::OpenURL(SharedCanvas::kAndroidStorePage);
    } else {
        device::Application::OpenURL(StoreLinks::IosReviewPage(appId));
    }
    if (FirebaseManager::Instance) FirebaseManager::Instance->LogEvent("RateDialog", "Rate", std::to_string(stars));
}

} // namespace Orvanta
