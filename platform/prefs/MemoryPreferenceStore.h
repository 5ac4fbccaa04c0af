#pragma once
#include "platform/prefs/PreferenceStore.h"

namespace prefs {

// A store with no file, for tests and for runs that must leave nothing behind. Counts its saves and can be
// told to fail them, so callers' save handling can be tested.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;

    // Successful saves so far.
    int SaveCount() const { return _saveCount; }
    void SetSaveFails(bool fails) { _saveFails = fails; }

protected:
    bool Persist(const Changes& changes) override;

private:
    int _saveCount = 0;
    bool _saveFails = false;
};

} // namespace prefs
