#pragma once

namespace engine {
class GameObject;
}

namespace Orvanta {
class RateGamePanelController;
class SendProblemPanel;
class SendSuggestionPanel;
class SharedCanvas;
}

namespace game {

// The report forms and the rating panel, each built inactive under `parent` (a canvas):
//   "SendProblemPanel" / "SendSuggestionPanel": "Message" (text field), "Send" (button), "Close"
//   "RateGamePanel": "Emoji", "Stars/Star 1".."Star 5" (buttons), "Submit" (with "Text"), "Close";
//                    a rating below 4 opens `problemPanel`.
Orvanta::SendProblemPanel& BuildSendProblemPanel(engine::GameObject& parent);
Orvanta::SendSuggestionPanel& BuildSendSuggestionPanel(engine::GameObject& parent);
Orvanta::RateGamePanelController& BuildRateGamePanel(engine::GameObject& parent, engine::GameObject& problemPanel);

// The overlay canvas's share of them: the three panels, the feedback form holder (its form is the problem
// panel) and the remote configuration check. Nothing for a copy of the canvas that is about to go.
void AddShellPanels(Orvanta::SharedCanvas& canvas);

// A "Feedback" row under `parent` with "RateButton", "ProblemButton" and "SuggestionButton", which open
// the overlay's panels, and "ShareButton", which opens the share sheet.
void AddFeedbackButtons(engine::GameObject& parent);

} // namespace game
