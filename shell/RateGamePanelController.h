#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/StoreLinks.h"

#include <string>
#include <vector>

namespace Orvanta {

// The five-star rating panel: happy players (4 or 5 stars) go to the store page, unhappy ones to the
// problem report. Nothing is stored; every new panel starts at 5 stars.
class RateGamePanelController final : public engine::Script {
public:
    // The submit button's labels (shaped for display when set).
    static constexpr const char* kSendProblemLabel = "ارسال مشكلة";
    static constexpr const char* kRateGameLabel = "قيم اللعبة";

    // ---- scene data
    engine::Ref<ui::Image> _emojiImage;
    std::vector<std::string> _emojiSprites;  // by star count, 0 to 5
    std::vector<engine::Ref<ui::Image>> _starsRateButtonImages;  // star 1 first; each with its Button
    std::string _filledStarSprite;
    std::string _emptyStarSprite;
    engine::Ref<ui::Button> _submitButton;
    engine::Ref<ui::Text> _submitButtonText;
    std::string appId{StoreLinks::kIosAppId};
    engine::Ref<engine::GameObject> _sendProblemPanel;

    int selectedStars() const { return _selectedStars; }

    void OnStarButtonClick(int starCount);
    void OnSubmitButtonClick();

protected:
    void OnStarted() override;

private:
    void DrawStars();
    void Refresh();

    int _selectedStars = 5;
};

} // namespace Orvanta
