/*
 * Shows the feedback form by activating its object; without one assigned, nothing happens.
 */
#include "shell/PushToFeedbackHandler.h"

namespace Orvanta {

void PushToFeedbackHandler::OpenFeedbackForm() {
    if (FeedbackForm) FeedbackForm->SetActive(true);
}

} // namespace Orvanta
