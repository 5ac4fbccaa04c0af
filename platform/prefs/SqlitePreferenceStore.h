#pragma once
#include "platform/prefs/PreferenceStore.h"

#include <filesystem>
#include <memory>

namespace prefs {

// Preferences kept in one SQLite file (WAL journal, synchronous=NORMAL): a save is one transaction, so a
// process killed at any moment loses at most the unsaved writes and never damages the file (a power cut
// may also lose the last saves). The file and its journal are readable and writable by the owner only.
// A file that is not a readable preference store is renamed to "<path>.corrupt-<n>", an error is logged
// and the game starts with defaults. A file that cannot be opened at all (no permission, locked) is left
// alone: the store then keeps its values in memory only and every Save() fails with an error.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(std::filesystem::path path);
    // Saves what is still unsaved.
    ~SqlitePreferenceStore() override;

    const std::filesystem::path& Path() const { return _path; }
    // False when the store runs in memory only (see above).
    bool IsOpen() const { return _connection != nullptr; }

    // "$XDG_DATA_HOME/dunesprint/prefs.sqlite", or under "~/.local/share" when that is not set.
    static std::filesystem::path DefaultPath();

protected:
    bool Persist(const Changes& changes) override;

private:
    struct Connection;
    std::filesystem::path _path;
    std::unique_ptr<Connection> _connection;
};

} // namespace prefs
