#pragma once
#include "platform/prefs/SqlitePreferenceStore.h"

#include <filesystem>
#include <memory>

namespace testing_support {

// What a process killed now would leave in the preference file at `path`, read while the game's own store
// still holds that file: a store opened on a copy of the file and its journal.
inline std::unique_ptr<prefs::SqlitePreferenceStore> SavedStore(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const fs::path copy = path.string() + ".saved";
    for (auto suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    for (auto suffix : {"", "-wal"})
        if (fs::exists(path.string() + suffix)) fs::copy_file(path.string() + suffix, copy.string() + suffix);
    return std::make_unique<prefs::SqlitePreferenceStore>(copy);
}

} // namespace testing_support
