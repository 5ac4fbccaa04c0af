#pragma once
#include "platform/prefs/PreferenceStore.h"

#include <filesystem>
#include <memory>

namespace prefs {

// Preferences kept in one SQLite file (WAL journal, synchronous=NORMAL): a save is one transaction, so a
// process killed at any moment loses at most the unsaved writes and never damages the file (a power cut
// may also lose the last saves). The file and its journal are readable and writable by the owner only;
// symbolic links at their paths are refused, never followed. One store holds its file at a time, across
// processes. A file that is not a sound preference store (another program's, damaged, cut short) is renamed
// to "<path>.corrupt-<n>" with one error naming it, and a fresh store starts with what could still be read
// from it. A file that cannot be written is read and kept read-only (every Save() fails). A file that cannot
// be opened at all (held by another store, refused link) is left alone: the store then keeps its values in
// memory only and every Save() fails with an error.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(std::filesystem::path path);
    // Saves what is still unsaved.
    ~SqlitePreferenceStore() override;

    const std::filesystem::path& Path() const { return _path; }
    // False when the store runs in memory only (see above).
    bool IsOpen() const { return _connection != nullptr; }
    // The file could not be written: the profile was read from it, saves fail.
    bool IsReadOnly() const;
    // Not opened because another store (in this process or another) holds the file.
    bool HeldElsewhere() const { return _heldElsewhere; }

    // "$XDG_DATA_HOME/dunesprint/prefs.sqlite", or under "~/.local/share" when that is not set.
    static std::filesystem::path DefaultPath();

protected:
    bool Persist(const Changes& changes) override;

private:
    struct Connection;
    std::filesystem::path _path;
    std::unique_ptr<Connection> _connection;
    bool _heldElsewhere = false;
    bool _readOnlyReported = false;
};

} // namespace prefs
