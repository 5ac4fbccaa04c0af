/*
 * Gives the script empty start and per-frame hooks, so neither does any work.
 */
#include "shell/FirebaseManager_NEW.h"

namespace Orvanta {

void FirebaseManager_NEW::OnStarted() {}

void FirebaseManager_NEW::OnFrame() {}

} // namespace Orvanta
