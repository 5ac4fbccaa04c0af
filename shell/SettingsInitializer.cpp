/*
 * Empty start and per-frame hooks: attaching this component changes nothing.
 */
#include "shell/SettingsInitializer.h"

namespace Orvanta {

void SettingsInitializer::OnStarted() {}

void SettingsInitializer::OnFrame() {}

} // namespace Orvanta
