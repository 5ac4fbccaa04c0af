#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace prefs {

// The game's key-value preferences: an int, a float or a string under each key. A key holds one type at a
// time; reading it as another type gives the default, with one warning per key naming the stored type. The map in memory is the truth and reads never touch
// storage; writes are kept there until Save() hands the changes to the store's durable copy (the concrete
// store decides what that is). Main thread only.
class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    virtual ~PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const { return Get(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const { return Get(key, defaultValue); }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value) { Set(key, value); }
    void SetFloat(std::string_view key, float value) { Set(key, value); }
    void SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }

    bool HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every change since the last successful save, all or nothing. On failure the error is logged,
    // nothing is lost from memory and the next Save() tries again.
    [[nodiscard]] bool Save();
    bool HasUnsavedChanges() const { return _clearAll || !_changed.empty(); }

protected:
    // A changed key with its value, or without one (nullptr) when it was deleted.
    struct Change {
        std::string_view key;
        const Value* value;
    };
    struct Changes {
        bool clearAll = false; // every stored key goes before the listed changes apply
        std::vector<Change> entries;
        bool Empty() const { return !clearAll && entries.empty(); }
    };

    PreferenceStore() = default;

    // Makes the changes durable; false (after logging why) when they are not. Must not throw.
    virtual bool Persist(const Changes& changes) = 0;
    // Puts a value read back from storage into memory without marking it changed. `storedAs` names the
    // storage's own type where it differs from the value's (a blob read as a string), for the warnings.
    void Restore(std::string key, Value value, std::string_view storedAs = {});

private:
    template <class T>
    T Get(std::string_view key, T defaultValue) const {
        auto it = _values.find(key);
        if (it == _values.end()) return defaultValue;
        const T* value = std::get_if<T>(&it->second);
        if (!value) WarnOtherType(it->first, it->second, Value(std::in_place_type<T>).index());
        return value ? *value : defaultValue;
    }
    void Set(std::string_view key, Value value);
    void WarnOtherType(const std::string& key, const Value& stored, std::size_t wanted) const;

    std::map<std::string, Value, std::less<>> _values;
    std::map<std::string, std::string, std::less<>> _storedAs;
    mutable std::set<std::string, std::less<>> _warnedOtherType;
    std::set<std::string, std::less<>> _changed;
    bool _clearAll = false;
};

} // namespace prefs
