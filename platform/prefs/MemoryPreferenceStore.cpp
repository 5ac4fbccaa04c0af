/*
 * Saving writes nothing: Persist counts a success, or logs and returns false while failure is
 * switched on.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

#include "platform/engine/Log.h"

namespace prefs {

bool MemoryPreferenceStore::Persist(const Changes&) {
    if (_saveFails) {
        engine::Log::Error("Preferences not saved: the in-memory store was set to fail");
        return false;
    }
    ++_saveCount;
    return true;
}

} // namespace prefs
