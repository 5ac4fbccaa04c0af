/*
 * Flushes the preference store on demand; callers get no result when saving fails.
 */
#include "core/SK_Prefs.h"

#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

#include <string>

void SK_Prefs::SaveNow(std::string_view what) {
    if (!prefs::Prefs::Save())
        engine::Log::Error("The preference store could not be saved; " + std::string(what) + " may be lost");
}
