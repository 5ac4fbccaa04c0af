/*
 * Stamps the scaled game time whenever the screen is enabled, replacing the previous stamp.
 */
#include "shell/UIScreenTracker.h"

#include "platform/engine/Time.h"

namespace Orvanta {

void UIScreenTracker::OnEnabled() { _shownAtSeconds = engine::Time::time(); }

} // namespace Orvanta
